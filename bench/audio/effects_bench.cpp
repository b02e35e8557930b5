// The CD player's equaliser: ten peaking filters with the "Rock" gains over
// three minutes of music-like material in 15 ms blocks, as a whole process
// that reads a WAV file and writes the result, against sox running the same
// ten bands (18 semitones wide: 1.5 octaves) on the same file. A run counts
// only when its output holds as many samples as the material and its last
// block was filtered. Alternating pairs; prints each pair's ratio, the
// median and the range.
//   bench_audio_effects [pairs]
//   bench_audio_effects --equalise IN OUT      (the measured side)
#include "platform/audio/fx.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "apetestsignals.h"
#include "bench/support/checks.h"
#include "bench/support/pairs.h"

namespace {

using namespace varelune::audio;

constexpr int kRate = 44100;
constexpr std::size_t kBlockFrames = kRate * 15 / 1000;  // 661 frames: 15 ms
constexpr float kCentres[10] = {100, 150, 250, 500, 1000, 2500, 3000, 5000, 8000, 12000};
constexpr float kRock[10] = {4, 2, -2, -4, -2, 2, 4, 6, 6, 6};
constexpr float kBandwidth = 18;  // semitones
// Ours runs at about 2.7 times sox's time (about 60 times real time, under
// 2 % of a core while playing): the limit keeps it there with room for a
// loaded machine.
constexpr double kLimit = 3.5;

QString q(const char *text) {
  return QString::fromUtf8(text);
}

int equaliseOnly(const char *in, const char *out) {
  QFile source(QString::fromLocal8Bit(in));
  if (!source.open(QIODevice::ReadOnly)) return 2;
  const QByteArray wav = source.readAll();
  const QByteArray header = wav.left(wav.size() - ape_test::wavData(wav).size());
  QByteArray data = ape_test::wavData(wav);
  std::vector<std::unique_ptr<ParamEq>> bands;
  std::vector<ParamEq *> chain;
  for (int b = 0; b < 10; ++b) {
    bands.push_back(std::make_unique<ParamEq>(HFX(b + 1), 1, kRate, 2));
    bands.back()->setParameters({kCentres[b], kBandwidth, kRock[b]});
    chain.push_back(bands.back().get());
  }
  auto *samples = reinterpret_cast<std::int16_t *>(data.data());
  const std::size_t frames = std::size_t(data.size()) / 4;
  for (std::size_t at = 0; at < frames; at += kBlockFrames)
    applyEffects(chain.data(), chain.size(), samples + 2 * at, std::min(kBlockFrames, frames - at),
                 2);
  QFile target(QString::fromLocal8Bit(out));
  return target.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                 target.write(header) == header.size() && target.write(data) == data.size()
             ? 0
             : 2;
}

// An equalised copy of the material: as long, and changed to its end (a
// loop that stopped early leaves the rest as it was).
QString equalisedWhole(const QString &output, const QByteArray &material) {
  QFile file(output);
  if (!file.open(QIODevice::ReadOnly)) return q("no output");
  const QByteArray data = ape_test::wavData(file.readAll());
  if (data.size() != material.size())
    return q("%1 bytes of samples, not %2").arg(data.size()).arg(material.size());
  const qsizetype tail = qsizetype(kBlockFrames) * 4;
  if (data.right(tail) == material.right(tail)) return q("the last block is not equalised");
  return {};
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--equalise") return equaliseOnly(argv[2], argv[3]);
  QCoreApplication app(argc, argv);
  const int pairs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
  QTemporaryDir dir;
  QString wav;
  if (!ape_test::makeMusic(dir.path(), 180, &wav)) {
    std::fprintf(stderr, "cannot make the material (sox)\n");
    return 2;
  }
  QFile materialFile(wav);
  if (!materialFile.open(QIODevice::ReadOnly)) return 2;
  const QByteArray material = ape_test::wavData(materialFile.readAll());
  materialFile.close();
  const QString ours = dir.filePath(q("ours.wav"));
  const QString theirs = dir.filePath(q("sox.wav"));
  QStringList soxArguments{q("-q"), wav, theirs};
  for (int b = 0; b < 10; ++b)
    soxArguments << q("equalizer") << QString::number(double(kCentres[b]))
                 << QString::number(double(kBandwidth) / 12) + q("o")
                 << QString::number(double(kRock[b]));
  const bench::PairedRatio result = bench::comparePairs(
      pairs,
      [&] {
        return bench::checkedRun(
            "ours",
            [&] {
              QFile::remove(ours);
              return bench::timeProcess(QCoreApplication::applicationFilePath(),
                                        {q("--equalise"), wav, ours});
            },
            [&] { return equalisedWhole(ours, material); });
      },
      [&] {
        return bench::checkedRun(
            "sox",
            [&] {
              QFile::remove(theirs);
              return bench::timeProcess(q("sox"), soxArguments);
            },
            [&] { return equalisedWhole(theirs, material); });
      });
  return bench::reportPairs("Ten-band equaliser against sox", result, kLimit) ? 0 : 1;
}
