// Decoding speed of Bass.Dll against FFmpeg's own command-line decoder, both
// as whole processes with one thread, on three-minute FLAC and MP3 files of
// music-like material made here. Prints the median ratio (layer / ffmpeg)
// of seven alternating pairs; at most 1.10 is the goal. Not a test. A run
// counts only when it decoded as many samples as FFmpeg finds in the file
// (the FLAC exactly, the MP3 within its padding).
//   bench_audio_decode [folder for the files]
//   bench_audio_decode --decode FILE COUNT   (the measured side: decode,
//                                            discard, write the byte count)

#include "platform/audio/bass.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "apetestsignals.h"
#include "bench/support/checks.h"
#include "bench/support/pairs.h"
#include "tests/support/fixtures.h"

namespace {

constexpr double kLimit = 1.10;
constexpr int kPairs = 7;

int decodeOnly(const char *path, const char *countPath) {
  std::vector<char> buffer(262144);
  const HSTREAM stream =
      BASS_StreamCreateFile(FALSE, path, 0, 0, BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  if (!stream) return 2;
  qint64 bytes = 0;
  while (BASS_ChannelIsActive(stream)) {
    const DWORD got = BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
    if (got == BASS_DWORD_ERROR) return 2;
    bytes += got;
  }
  return testing_support::writeFile(QString::fromLocal8Bit(countPath), QByteArray::number(bytes))
             ? 0
             : 2;
}

// The measured side's count against FFmpeg's.
QString decodedAll(const QString &countPath, qint64 expected, qint64 slack) {
  const QByteArray text = testing_support::readFile(countPath);
  bool number = false;
  const qint64 bytes = text.toLongLong(&number);
  if (!number) return QStringLiteral("no count of the samples decoded");
  if (std::abs(bytes - expected) > slack)
    return QStringLiteral("%1 bytes of samples decoded, FFmpeg finds %2").arg(bytes).arg(expected);
  return {};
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
  const QString count = folder + QStringLiteral("/decoded.count");
  const QString self = QCoreApplication::applicationFilePath();
  int worst = 0;
  for (const auto &f : files) {
    const QString path = folder + u'/' + QLatin1String(f.name);
    if (!encode(wav, path, f.codec)) return 2;
    const bench::Samples expected = bench::decodeSamples(path);
    if (!expected.error.isEmpty()) return 2;
    const bench::PairedRatio result = bench::comparePairs(
        kPairs,
        [&] {
          return bench::checkedRun(
              f.name,
              [&] {
                QFile::remove(count);
                return bench::timeProcess(self, {QStringLiteral("--decode"), path, count});
              },
              [&] { return decodedAll(count, expected.bytes, f.slack); });
        },
        [&] {
          return bench::timeProcess(
              QStringLiteral("ffmpeg"),
              {QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-v"),
               QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
               QStringLiteral("s16le"), QStringLiteral("-")});
        });
    if (!result.ok) return 2;
    bench::printPairs(f.name, result, kLimit);
    if (result.median > kLimit) worst = 1;
  }
  return worst;
}
