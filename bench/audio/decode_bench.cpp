// Decoding speed of Bass.Dll against FFmpeg's own command-line decoder, both
// as whole processes with one thread, on three-minute FLAC and MP3 files of
// music-like material made here. Prints the median ratio (layer / ffmpeg)
// of seven alternating pairs; at most 1.10 is the goal. Not a test.
//   bench_audio_decode [folder for the files]
//   bench_audio_decode --decode FILE      (the measured side: decode, discard)

#include "platform/audio/bass.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "apetestsignals.h"
#include "bench/support/pairs.h"

namespace {

constexpr double kLimit = 1.10;
constexpr int kPairs = 7;

int decodeOnly(const char *path) {
  std::vector<char> buffer(262144);
  const HSTREAM stream =
      BASS_StreamCreateFile(FALSE, path, 0, 0, BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  if (!stream) return 2;
  while (BASS_ChannelIsActive(stream)) {
    if (BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size())) == BASS_DWORD_ERROR)
      return 2;
  }
  return 0;
}

bool encode(const QString &wav, const QString &out, const QStringList &codec) {
  QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                   QStringLiteral("-i"), wav};
  return QProcess::execute(QStringLiteral("ffmpeg"), args << codec << out) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && QByteArray(argv[1]) == "--decode") return decodeOnly(argv[2]);
  QCoreApplication app(argc, argv);
  QTemporaryDir scratch;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
  QString wav;
  if (!ape_test::makeMusic(folder, 180, &wav)) {
    std::fprintf(stderr, "cannot make the material (sox)\n");
    return 2;
  }
  const struct {
    const char *name;
    QStringList codec;
  } files[] = {
      {"bench.flac", {QStringLiteral("-c:a"), QStringLiteral("flac")}},
      {"bench.mp3",
       {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
        QStringLiteral("192k")}},
  };
  const QString self = QCoreApplication::applicationFilePath();
  int worst = 0;
  for (const auto &f : files) {
    const QString path = folder + u'/' + QLatin1String(f.name);
    if (!encode(wav, path, f.codec)) return 2;
    const bench::PairedRatio result = bench::comparePairs(
        kPairs,
        [&] {
          return bench::timeProcess(self, {QStringLiteral("--decode"), path});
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
