// Decoding speed of Bass.Dll against FFmpeg's own command-line decoder, both
// as whole processes with one thread, on three-minute FLAC and MP3 files of
// music-like material made here. Prints the median ratio (layer / ffmpeg)
// of seven alternating pairs; at most 1.10 is the goal. Not a test. Both
// sides write the samples into a file of their own; a run counts only when
// its samples are FFmpeg's (the FLAC exactly, the MP3's the same apart from
// where its padding is placed).
//   bench_audio_decode [folder for the files]
//   bench_audio_decode --decode FILE OUT   (the measured side: decode into OUT)

#include "platform/audio/bass.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "apetestsignals.h"
#include "bench/support/checks.h"
#include "bench/support/pairs.h"
#include "tests/support/fixtures.h"

namespace {

constexpr double kLimit = 1.10;
constexpr int kPairs = 7;

int decodeOnly(const char *path, const char *outPath) {
  std::vector<char> buffer(262144);
  const HSTREAM stream =
      BASS_StreamCreateFile(FALSE, path, 0, 0, BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  if (!stream) return 2;
  QFile out(QString::fromLocal8Bit(outPath));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 2;
  while (BASS_ChannelIsActive(stream)) {
    const DWORD got = BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
    if (got == BASS_DWORD_ERROR) return 2;
    if (out.write(buffer.data(), got) != qint64(got)) return 2;
  }
  return out.flush() ? 0 : 2;
}

// Whether the shorter of two runs of samples is the longer with at most
// `slack` bytes cut, in whole frames, from its ends.
bool sameButPadding(const QByteArray &a, const QByteArray &b, qint64 slack) {
  const QByteArray &longer = a.size() >= b.size() ? a : b;
  const QByteArray &shorter = a.size() >= b.size() ? b : a;
  const qint64 cut = longer.size() - shorter.size();
  if (cut > slack || cut % 4) return false;
  for (qint64 offset = 0; offset <= cut; offset += 4)
    if (std::memcmp(longer.constData() + offset, shorter.constData(), size_t(shorter.size())) == 0)
      return true;
  return false;
}

// The measured side's samples against FFmpeg's.
QString decodedAll(const QString &outPath, const QByteArray &expected, qint64 slack) {
  const QByteArray samples = testing_support::readFile(outPath);
  if (samples == expected) return {};
  if (slack > 0 && sameButPadding(samples, expected, slack)) return {};
  return QStringLiteral("%1 bytes of samples decoded, not FFmpeg's %2 bytes of samples")
      .arg(samples.size())
      .arg(expected.size());
}

bool encode(const QString &wav, const QString &out, const QStringList &codec) {
  QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                   QStringLiteral("-i"), wav};
  return QProcess::execute(QStringLiteral("ffmpeg"), args << codec << out) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--decode") return decodeOnly(argv[2], argv[3]);
  QCoreApplication app(argc, argv);
  QTemporaryDir scratch;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
  QString wav;
  if (!ape_test::makeMusic(folder, 180, &wav)) {
    std::fprintf(stderr, "cannot make the material (sox)\n");
    return 2;
  }
  // The MP3's slack: where the two decoders may place its padding.
  const struct {
    const char *name;
    QStringList codec;
    qint64 slack;
  } files[] = {
      {"bench.flac", {QStringLiteral("-c:a"), QStringLiteral("flac")}, 0},
      {"bench.mp3",
       {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
        QStringLiteral("192k")},
       4 * 2 * 1152},
  };
  const QString decoded = folder + QStringLiteral("/decoded.raw");
  const QString referenceOut = folder + QStringLiteral("/reference.raw");
  const QString self = QCoreApplication::applicationFilePath();
  int worst = 0;
  for (const auto &f : files) {
    const QString path = folder + u'/' + QLatin1String(f.name);
    if (!encode(wav, path, f.codec)) return 2;
    const bench::Samples measured = bench::decodeSamples(path);
    if (!measured.error.isEmpty()) return 2;
    // The reference writes FFmpeg's samples as ours writes its own.
    auto reference = [&] {
      return bench::timeProcess(
          QStringLiteral("ffmpeg"),
          {QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-v"),
           QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), path,
           QStringLiteral("-f"), QStringLiteral("s16le"), referenceOut});
    };
    // FFmpeg's samples, as its first run writes them, are what ours must be.
    if (reference() < 0) return 2;
    const QByteArray expected = testing_support::readFile(referenceOut);
    if (bench::samplesOf(expected).digest != measured.digest) return 2;
    const bench::PairedRatio result = bench::comparePairs(
        kPairs,
        [&] {
          return bench::checkedRun(
              f.name,
              [&] {
                QFile::remove(decoded);
                return bench::timeProcess(self, {QStringLiteral("--decode"), path, decoded});
              },
              [&] { return decodedAll(decoded, expected, f.slack); });
        },
        reference);
    if (!result.ok) return 2;
    bench::printPairs(f.name, result, kLimit);
    if (result.median > kLimit) worst = 1;
  }
  return worst;
}
