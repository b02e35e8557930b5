/*
 * Plans the rip's output names and writes each track's PCM WAV file. RipNames turns a track's text
 * into a unique file name in the output folder. RipWavFile wraps a pending WAV file that takes one
 * of two forms. It may be the WAV target's own output, which finish commits under its name. Or it
 * may be a temporary that finish only closes, so that a program or the APE wrapper can read it
 * before discard removes it.
 */
#include "cdwindow/ripfiles.h"

#include <fcntl.h>

#include <QFile>
#include <QFileInfo>

#include "cdwindow/tracknames.h"

namespace varelune::cdwindow {

QString folderPrefix(const QString &folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString RipNames::defaultTrackText(int trackNumber) {
  // Track numbers count from 0 here, so track 0 is named "音軌 1".
  return QString::fromUtf8("音軌 ") + QString::number(trackNumber + 1);
}

RipNames::RipNames(const QString &folder) : prefix_(folderPrefix(folder)), planner_({}) {}

TrackFiles RipNames::plan(const RipTarget &target, const RipTrack &track) {
  QString name = safeTrackFileName(track.text);
  if (name.isEmpty()) name = defaultTrackText(track.trackNumber);
  const QString extension = QString::fromLatin1(target.extension);
  TrackFiles files;
  files.output = planner_.claim(prefix_, name + extension, drivers::OutputPlanner::Use::Output);
  // Other targets leave wav empty; their WAV is a temporary made later beside the output.
  if (target.kind == RipKind::Wav) files.wav = files.output;
  return files;
}

bool RipWavFile::open(const QString &path, int channels, int bits) {
  base::WavFormat format;
  format.channels = channels;
  format.bits = bits;
  temporary_ = false;
  return static_cast<bool>(file_.create(QFile::encodeName(path).toStdString(), format));
}

bool RipWavFile::openTemporary(const QString &output, int channels, int bits) {
  base::WavFormat format;
  format.channels = channels;
  format.bits = bits;
  temporary_ = true;
  // Named like a WAV file for the programs that read it.
  return static_cast<bool>(file_.create(QFile::encodeName(output).toStdString(), format, ".wav"));
}

bool RipWavFile::write(const char *data, std::uint32_t length) {
  return file_.write(data, length);
}

bool RipWavFile::finish() {
  return static_cast<bool>(temporary_ ? file_.close() : file_.commit());
}

QString RipWavFile::path() const {
  return QFile::decodeName(QByteArray::fromStdString(file_.path()));
}

QString RipWavFile::pathForThisProcess() {
  // Opened once and then kept, so later calls give the same descriptor, and discard closes it
  // before the file goes. When the open fails, the plain path is returned.
  if (!reader_) reader_.reset(::open(file_.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!reader_) return path();
  // The open file itself: the name is the descriptor's number.
  return QStringLiteral("/proc/self/fd/") + QString::number(reader_.get());
}

void RipWavFile::discard() {
  reader_.reset();
  file_.discard();
}

bool outputMade(const QString &path) {
  const QFileInfo info(path);
  // A zero-byte file counts as not made.
  return info.isFile() && info.size() > 0;
}

}  // namespace varelune::cdwindow
