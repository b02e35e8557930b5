// Our APE encoder at each level, and its decompression, each as a whole
// process, against flac as a whole process on the same music-like material
// (plucked chords with reverb over pink noise, made with sox): compression
// (the program ape_encode beside this one) against flac -8, decompression
// against flac -d. Every output, and then its folder, is synced to disk
// before its side's time ends (ours syncs its own). A run counts only when
// FFmpeg decodes its output to the material's samples. Alternating pairs;
// prints each pair's ratio, the median, the range and the sizes.
//   ape_bench [seconds of material] [pairs] [--reference "PROGRAM ARGS"]
//   ape_bench --decompress APE WAV   (measured side)
// With --reference, an encoder of an earlier build, run as
// PROGRAM ARGS LEVEL WAV APE, must write the same bytes at every level, and
// each level is timed against it too.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "apetestsignals.h"
#include "bench/support/checks.h"
#include "bench/support/pairs.h"
#include "platform/ape/macdll.h"

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

// The highest levels do much more work per sample than any flac level: the
// limits say how far each may fall behind flac -8 and flac -d.
struct Row {
  int level;
  double compressLimit;
};
constexpr Row kRows[] = {{1000, 1.0}, {2000, 1.0}, {3000, 1.5}, {4000, 3.0}};
constexpr double kDecompressLimit = 8.0;

// flac with its output synced, in one process tree.
double timeFlac(const QStringList &arguments, const QString &output) {
  QFile::remove(output);
  return bench::timeProcess(
      q("sh"),
      QStringList{q("-c"), q("out=$1; shift; flac \"$@\" && sync \"$out\" && sync \"${out%/*}\""),
                  q("sh"), output} +
          arguments);
}

struct Options {
  double seconds = 60.0;
  int pairs = 7;
  QStringList reference;  // program and its first arguments
};

Options parse(const QStringList &arguments) {
  Options options;
  QStringList plain;
  for (int i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == q("--reference") && i + 1 < arguments.size()) {
      options.reference = QProcess::splitCommand(arguments[++i]);
    } else {
      plain << arguments[i];
    }
  }
  if (!plain.isEmpty()) options.seconds = plain[0].toDouble();
  if (plain.size() > 1) options.pairs = plain[1].toInt();
  return options;
}

// Times one encoder writing `ape` afresh: program and arguments, then the
// level and the two files.
double timeEncoder(const QStringList &command, int level, const QString &wav, const QString &ape) {
  QFile::remove(ape);
  return bench::timeProcess(command.first(),
                            command.mid(1) + QStringList{QString::number(level), wav, ape});
}

QByteArray contents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--decompress")
    return macdll::DecompressFile(argv[2], argv[3], nullptr, nullptr, nullptr) == 0 ? 0 : 1;
  QCoreApplication app(argc, argv);
  const Options options = parse(app.arguments());
  QTemporaryDir dir;
  QString wav;
  if (!ape_test::makeMusic(dir.path(), options.seconds, &wav)) {
    std::fprintf(stderr, "sox failed\n");
    return 2;
  }
  const double wavBytes = double(QFile(wav).size());
  const bench::Samples material = bench::decodeSamples(wav);
  if (!material.error.isEmpty()) return 2;
  // Each side's output holds the material's samples, or its time does not count.
  auto holdsMaterial = [&](const char *label, const QString &output,
                           const std::function<double()> &run) {
    return bench::checkedRun(label, run, [&] { return bench::sameSamples(output, material); });
  };
  std::printf("material: %.1f s of 16-bit stereo, %.0f bytes\n", (wavBytes - 44) / (44100.0 * 4),
              wavBytes);
  const QString self = QCoreApplication::applicationFilePath();
  const QStringList encoder{QCoreApplication::applicationDirPath() + q("/ape_encode")};
  const QString flac = dir.filePath(q("music.flac"));
  const QString flacBack = dir.filePath(q("flacback.wav"));
  const QStringList flacCompress{q("-8"), q("-s"), q("-f"), wav, q("-o"), flac};
  bool within = true;
  for (const Row &row : kRows) {
    const QString ape = dir.filePath(q("music%1.ape").arg(row.level));
    auto ours = [&] {
      return holdsMaterial("APE", ape, [&] { return timeEncoder(encoder, row.level, wav, ape); });
    };
    const bench::PairedRatio result = bench::comparePairs(options.pairs, ours, [&] {
      return holdsMaterial("flac -8", flac, [&] { return timeFlac(flacCompress, flac); });
    });
    const QByteArray label = q("APE %1 against flac -8").arg(row.level).toUtf8();
    within = bench::reportPairs(label.constData(), result, row.compressLimit) && within;
    if (result.ok)
      std::printf("  sizes: APE %lld bytes (%.2f%% of WAV), flac -8 %lld bytes (%.2f%%)\n",
                  QFile(ape).size(), 100 * double(QFile(ape).size()) / wavBytes, QFile(flac).size(),
                  100 * double(QFile(flac).size()) / wavBytes);
    if (options.reference.isEmpty()) continue;
    const QString earlier = dir.filePath(q("earlier%1.ape").arg(row.level));
    const bench::PairedRatio against = bench::comparePairs(options.pairs, ours, [&] {
      return timeEncoder(options.reference, row.level, wav, earlier);
    });
    const QByteArray againstLabel = q("APE %1 against the reference").arg(row.level).toUtf8();
    within = bench::reportPairs(againstLabel.constData(), against, 0) && within;
    const bool same = contents(ape) == contents(earlier) && QFile(ape).size() > 0;
    std::printf("  bytes: %s\n",
                same ? "identical to the reference's" : "DIFFER from the reference's");
    within = same && within;
  }
  // Decompression of the default level against flac's decoding of its file.
  const QString ape = dir.filePath(q("music2000.ape"));
  const QString back = dir.filePath(q("back.wav"));
  const bench::PairedRatio result = bench::comparePairs(
      options.pairs,
      [&] {
        return holdsMaterial("APE decompression", back, [&] {
          QFile::remove(back);
          return bench::timeProcess(self, {q("--decompress"), ape, back});
        });
      },
      [&] {
        return holdsMaterial("flac -d", flacBack, [&] {
          return timeFlac({q("-d"), q("-s"), q("-f"), flac, q("-o"), flacBack}, flacBack);
        });
      });
  within = bench::reportPairs("APE 2000 decompression against flac -d", result, kDecompressLimit) &&
           within;
  return within ? 0 : 1;
}
