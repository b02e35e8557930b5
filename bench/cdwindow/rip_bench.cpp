// One 10-minute track of a disc image, ripped by the CD window's rip driver
// (BassCD decode stream, 20,000-byte blocks):
//   FLAC: against the track's samples read from the image into a WAV file
//         that `flac -V -f -5 - -o OUT` (the same switches) reads on its
//         standard input;
//   WAV:  against copying the track's sectors out of the image with libcdio
//         into a WAV file.
// Median of seven alternating pairs; prints ours / reference.
#include <cdio/cdio.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cdwindow/ripaudio.h"
#include "common/cmacaudiosimple.h"
#include "platform/base/wavheader.h"
#include "tests/integration/cdwindow/riphelpers.h"
#include "tests/support/fixtures.h"

using namespace varelune::cdwindow;

namespace {

constexpr int kFrames = 10 * 60 * 75;
constexpr int kPairs = 7;

double seconds(QElapsedTimer &timer) {
  return timer.nsecsElapsed() / 1e9;
}

double ourRip(int drive, const QString &folder, int target) {
  QFile::remove(folder + QString::fromUtf8("/音軌 1.Flac"));
  QFile::remove(folder + QString::fromUtf8("/音軌 1.wav"));
  cMACAudioSimple wrapper;
  BassRipAudio audio(wrapper);
  rip_testing::RipRecorder recorder;
  RipRequest request;
  request.folder = folder;
  request.drive = drive;
  request.options.target = target;
  request.tracks.push_back({1, 0, true, QString::fromUtf8("音軌 1")});
  QElapsedTimer timer;
  timer.start();
  const RipOutcome outcome = ripTracks(request, audio, audio, recorder);
  const double s = seconds(timer);
  if (outcome != RipOutcome::Finished) std::fprintf(stderr, "rip failed\n");
  return s;
}

// The same samples, read from the bin into a WAV file that flac reads on
// its standard input, as the rip's encoder does.
double referenceFlac(const testing_support::DiscImage &image, const QString &out) {
  QFile::remove(out);
  const QString wavPath = out + QStringLiteral(".wav");
  QElapsedTimer timer;
  timer.start();
  QFile bin(image.binPath);
  bin.open(QIODevice::ReadOnly);
  const QByteArray pcm = bin.read(image.samples[0].size());
  QFile wav(wavPath);
  wav.open(QIODevice::WriteOnly | QIODevice::Truncate);
  const std::vector<std::uint8_t> header =
      varelune::base::makeWavHeader({}, static_cast<std::uint64_t>(pcm.size()));
  wav.write(reinterpret_cast<const char *>(header.data()), static_cast<qint64>(header.size()));
  wav.write(pcm);
  wav.close();
  QProcess flac;
  flac.setStandardInputFile(wavPath);
  flac.setStandardOutputFile(QProcess::nullDevice());
  flac.setStandardErrorFile(QProcess::nullDevice());
  flac.start(QStringLiteral("flac"),
             {QStringLiteral("-V"), QStringLiteral("-f"), QStringLiteral("-5"), QStringLiteral("-"),
              QStringLiteral("-o"), out});
  flac.waitForFinished(-1);
  const double s = seconds(timer);
  if (flac.exitCode() != 0) std::fprintf(stderr, "flac failed\n");
  QFile::remove(wavPath);
  return s;
}

// The track's sectors copied out of the image with libcdio.
double referenceCopy(const testing_support::DiscImage &image, const QString &out) {
  QElapsedTimer timer;
  timer.start();
  CdIo_t *cdio = cdio_open(image.cuePath.toUtf8().constData(), DRIVER_BINCUE);
  if (!cdio) return -1;
  QFile file(out);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QByteArray header(44, '\0');
  file.write(header);
  const lsn_t first = cdio_get_track_lsn(cdio, 1);
  std::vector<char> buffer(CDIO_CD_FRAMESIZE_RAW * 8);
  for (int frame = 0; frame < kFrames; frame += 8) {
    const int count = std::min(8, kFrames - frame);
    if (cdio_read_audio_sectors(cdio, buffer.data(), first + frame, static_cast<unsigned>(count)) !=
        DRIVER_OP_SUCCESS)
      break;
    file.write(buffer.data(), count * CDIO_CD_FRAMESIZE_RAW);
  }
  file.close();
  cdio_destroy(cdio);
  return seconds(timer);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <class Ours, class Reference>
double ratio(const char *name, Ours ours, Reference reference, double limit) {
  std::vector<double> a, b;
  for (int i = 0; i < kPairs; ++i) {
    a.push_back(ours());
    b.push_back(reference());
  }
  const double r = median(a) / median(b);
  std::printf("%s: ours %.3f s, reference %.3f s, ratio %.3f (target <= %.2f)\n", name, median(a),
              median(b), r, limit);
  return r;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  rip_testing::ImageDrive drive;
  if (!drive.setUp(dir.filePath(QStringLiteral("disc")), testing_support::plainDisc(1, kFrames),
                   false)) {
    std::fprintf(stderr, "image: %s\n", qPrintable(drive.image.error));
    return 2;
  }
  rip_testing::ProgramFolder programs;
  programs.setUp(dir.filePath(QStringLiteral("program")));
  const QString out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  const double flac = ratio(
      "FLAC", [&] { return ourRip(drive.drive(), out, 5); },
      [&] { return referenceFlac(drive.image, out + QStringLiteral("/reference.flac")); }, 1.05);
  const double wav = ratio(
      "WAV", [&] { return ourRip(drive.drive(), out, 0); },
      [&] { return referenceCopy(drive.image, out + QStringLiteral("/reference.wav")); }, 1.10);
  return flac <= 1.05 && wav <= 1.10 ? 0 : 1;
}
