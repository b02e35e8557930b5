// One 10-minute track of music-like material on a disc image, ripped by the
// CD window's rip (BassCD decode stream, the Plugins/ encoder) in a process
// of its own, against whole processes on the same samples:
//   FLAC: flac with the switches the FLAC adapter gives it for the default
//         entry, reading the track's samples as a WAV file through a pipe
//         on its standard input (cat writing into it), as the rip feeds its
//         encoder;
//   WAV:  cd-paranoia copying the track from the same image without its
//         verification passes (a plain read, as the rip does).
// Every output, and then its folder, is synced to disk before its side's
// time ends (the rip's writers sync theirs so). A run counts only when FFmpeg
// decodes its output to the track's samples. Alternating pairs; prints each
// pair's ratio, the median and the range.
//   cdwindow_rip_bench [pairs]
//   cdwindow_rip_bench --rip TARGET FOLDER PROGRAMFOLDER   (the measured side)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "apetestsignals.h"
#include "bench/support/checks.h"
#include "bench/support/pairs.h"
#include "cdwindow/ripaudio.h"
#include "cdwindow/ripformats.h"
#include "common/cmacaudiosimple.h"
#include "common/modbass.h"
#include "platform/base/wavheader.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/cdwindow/riphelpers.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using varelune::cMACAudioSimple;
using namespace varelune::cdwindow;

namespace {

constexpr int kFrames = 10 * 60 * 75;
constexpr qint64 kTrackBytes = qint64{kFrames} * 2352;
constexpr double kFlacLimit = 1.15;
constexpr double kWavLimit = 1.50;
constexpr int kFlacTarget = 5;
constexpr int kWavTarget = 0;

QString q(const char *text) {
  return QString::fromUtf8(text);
}

QString ourOutput(const QString &folder, int target) {
  return folder + (target == kFlacTarget ? q("/音軌 1.Flac") : q("/音軌 1.wav"));
}

// The measured side: the image is the last drive (the environment names
// it), the rip writes track 1 into the folder.
int ripOnly(char **argv) {
  const int target = QString::fromLocal8Bit(argv[2]).toInt();
  const QString folder = QString::fromLocal8Bit(argv[3]);
  varelune::setProgramFolder(QString::fromLocal8Bit(argv[4]));
  if (!varelune::loadBassLibraries(testing_support::buildDir()).ok()) return 2;
  cMACAudioSimple wrapper;
  BassRipAudio audio(wrapper);
  rip_testing::RipRecorder recorder;
  RipRequest request;
  request.folder = folder;
  request.drive = static_cast<int>(varelune::bass().BASS_CD_GetDriveCount()) - 1;
  request.options.target = target;
  request.tracks.push_back({1, 0, true, q("音軌 1")});
  if (ripTracks(request, audio, audio, recorder) == RipOutcome::Finished) return 0;
  std::fprintf(stderr, "rip failed: %s\n", qPrintable(recorder.notices.join(q(" | "))));
  return 1;
}

// 10 minutes of the material as the track's samples, and the same samples
// as a WAV file for flac.
bool makeMaterial(const QString &folder, QByteArray &pcm, QString &wavPath) {
  QString made;
  if (!ape_test::makeMusic(folder, kFrames / 75.0 + 4, &made)) return false;
  QFile file(made);
  if (!file.open(QIODevice::ReadOnly)) return false;
  pcm = ape_test::wavData(file.readAll()).left(kTrackBytes);
  file.close();
  QFile::remove(made);
  if (pcm.size() != kTrackBytes) return false;
  const std::vector<std::uint8_t> header =
      varelune::base::makeWavHeader({}, static_cast<std::uint64_t>(pcm.size()));
  wavPath = folder + q("/track.wav");
  return testing_support::writeFile(
      wavPath,
      QByteArray(reinterpret_cast<const char *>(header.data()), qsizetype(header.size())) + pcm);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 5 && QByteArray(argv[1]) == "--rip") {
    QCoreApplication app(argc, argv);
    return ripOnly(argv);
  }
  QCoreApplication app(argc, argv);
  const int pairs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
  QTemporaryDir dir;
  QByteArray pcm;
  QString wav;
  if (!makeMaterial(dir.path(), pcm, wav)) {
    std::fprintf(stderr, "cannot make the material (sox)\n");
    return 2;
  }
  // The image's track made as a plain disc, then given the material.
  rip_testing::ImageDrive drive;
  if (!drive.setUp(dir.filePath(q("disc")), testing_support::plainDisc(1, kFrames), false) ||
      !testing_support::writeFile(drive.image.binPath, pcm)) {
    std::fprintf(stderr, "image: %s\n", qPrintable(drive.image.error));
    return 2;
  }
  const bench::Samples track = bench::samplesOf(pcm);
  pcm.clear();
  // Each side's output holds the track's samples, or its time does not count.
  auto holdsTrack = [&](const char *label, const QString &output,
                        const std::function<double()> &run) {
    return bench::checkedRun(label, run, [&] { return bench::sameSamples(output, track); });
  };
  rip_testing::ProgramFolder programs;
  programs.setUp(dir.filePath(q("program")));
  const QString out = dir.filePath(q("out"));
  QDir().mkpath(out);
  const QString self = QCoreApplication::applicationFilePath();
  auto ours = [&](int target) {
    return holdsTrack("the rip", ourOutput(out, target), [&] {
      QFile::remove(ourOutput(out, target));
      return bench::timeProcess(self, {q("--rip"), QString::number(target), out, programs.path});
    });
  };

  // flac as the FLAC adapter runs it: --silent -f --channel-map=none, the
  // entry's switches.
  QStringList flacArguments{q("--silent"), q("-f"), q("--channel-map=none")};
  for (const QString &word : q(ripFlacLevels()[0].arguments).split(u' '))
    if (word != q("-f")) flacArguments << word;
  const QString flacOut = out + q("/reference.flac");
  const bench::PairedRatio flac = bench::comparePairs(
      pairs, [&] { return ours(kFlacTarget); },
      [&] {
        return holdsTrack("flac", flacOut, [&] {
          QFile::remove(flacOut);
          return bench::timeProcess(
              q("sh"), QStringList{q("-c"),
                                   q("out=$1 in=$2; shift 2; "
                                     "cat \"$in\" | flac \"$@\" -o \"$out\" - && sync \"$out\" && "
                                     "sync \"${out%/*}\""),
                                   q("sh"), flacOut, wav} +
                           flacArguments);
        });
      });
  const bool flacOk = bench::reportPairs("FLAC rip against flac", flac, kFlacLimit);

  const QString copyOut = out + q("/reference.wav");
  const bench::PairedRatio copy = bench::comparePairs(
      pairs, [&] { return ours(kWavTarget); },
      [&] {
        return holdsTrack("cd-paranoia", copyOut, [&] {
          QFile::remove(copyOut);
          return bench::timeProcess(
              q("sh"),
              {q("-c"),
               q("cd-paranoia -q -Z -d \"$1\" 1 \"$2\" && sync \"$2\" && sync \"${2%/*}\""),
               q("sh"), drive.image.cuePath, copyOut});
        });
      });
  const bool copyOk = bench::reportPairs("WAV rip against cd-paranoia -Z", copy, kWavLimit);
  return flacOk && copyOk ? 0 : 1;
}
