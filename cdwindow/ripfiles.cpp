#include "cdwindow/ripfiles.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <cstdio>
#include <cstring>

#include "cdwindow/tracknames.h"

namespace varelune::cdwindow {

QString folderPrefix(const QString &folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString RipNames::defaultTrackText(int trackNumber) {
  return QString::fromUtf8("音軌 ") + QString::number(trackNumber + 1);
}

RipNames::RipNames(const QString &folder) : prefix_(folderPrefix(folder)), planner_({}) {}

TrackFiles RipNames::plan(const RipTarget &target, const RipTrack &track) {
  QString name = safeTrackFileName(track.text);
  if (name.isEmpty()) name = defaultTrackText(track.trackNumber);
  const QString extension = QString::fromLatin1(target.extension);
  TrackFiles files;
  files.output = planner_.claim(prefix_, name + extension, drivers::OutputPlanner::Use::Output);
  if (target.kind == RipKind::Wav) {
    files.wav = files.output;
  } else if (target.kind == RipKind::Ape || target.kind == RipKind::WavProgram) {
    const QString base = files.output.mid(prefix_.size()).chopped(extension.size());
    files.wav = planner_.claim(prefix_, base + QStringLiteral(".wav"),
                               drivers::OutputPlanner::Use::Temporary);
  }
  return files;
}

namespace {

void putLe32(char *at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putLe16(char *at, std::uint16_t v) {
  at[0] = static_cast<char>(v & 0xFF);
  at[1] = static_cast<char>((v >> 8) & 0xFF);
}

// The rate is 44100 whatever the stream says: CD audio.
std::array<char, 44> wavHeader(int channels, int bits, std::uint32_t dataSize) {
  std::array<char, 44> h{};
  const auto blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  std::memcpy(h.data(), "RIFF", 4);
  putLe32(h.data() + 4, dataSize + 36);
  std::memcpy(h.data() + 8, "WAVE", 4);
  std::memcpy(h.data() + 12, "fmt ", 4);
  putLe32(h.data() + 16, 16);
  putLe16(h.data() + 20, 1);
  putLe16(h.data() + 22, static_cast<std::uint16_t>(channels));
  putLe32(h.data() + 24, 44100);
  putLe32(h.data() + 28, static_cast<std::uint32_t>(blockAlign) * 44100);
  putLe16(h.data() + 32, blockAlign);
  putLe16(h.data() + 34, static_cast<std::uint16_t>(bits));
  std::memcpy(h.data() + 36, "data", 4);
  putLe32(h.data() + 40, dataSize);
  return h;
}

QString pendingName(const QString &finalPath) {
  const QFileInfo info(finalPath);
  return info.path() + QStringLiteral("/.vl-") +
         QString::number(QRandomGenerator::global()->generate(), 36);
}

}  // namespace

RipWavFile::~RipWavFile() {
  if (file_.isOpen()) discard();
}

bool RipWavFile::open(const QString &path, bool pending, int channels, int bits) {
  final_ = path;
  pending_ = pending;
  channels_ = channels;
  bits_ = bits;
  written_ = 0;
  file_.setFileName(pending ? pendingName(path) : path);
  // A pending file never replaces anything; a temporary WAV has a free name.
  const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate |
                                   (pending ? QIODevice::NewOnly : QIODevice::OpenMode());
  if (!file_.open(mode)) return false;
  return file_.write(wavHeader(channels, bits, 0).data(), 44) == 44;
}

bool RipWavFile::write(const char *data, std::uint32_t length) {
  if (file_.write(data, length) != static_cast<qint64>(length)) return false;
  written_ += length;
  return true;
}

bool RipWavFile::finish() {
  const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(written_, 0xFFFFFFFFu - 36));
  const auto header = wavHeader(channels_, bits_, size);
  const bool patched = file_.seek(4) && file_.write(header.data() + 4, 4) == 4 && file_.seek(40) &&
                       file_.write(header.data() + 40, 4) == 4 && file_.flush();
  file_.close();
  if (!patched) return false;
  if (!pending_) return true;
  // rename replaces an older file in one step.
  return std::rename(QFile::encodeName(file_.fileName()).constData(),
                     QFile::encodeName(final_).constData()) == 0;
}

void RipWavFile::discard() {
  file_.close();
  QFile::remove(file_.fileName());
}

bool outputMade(const QString &path) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0;
}

void removeFile(const QString &path) {
  if (!path.isEmpty() && QFileInfo(path).isFile()) QFile::remove(path);
}

}  // namespace varelune::cdwindow
