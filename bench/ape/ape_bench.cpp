// Sizes and speeds of our APE encoder at each level against flac -8 on the
// same music-like material (plucked chords with reverb over pink noise, made
// with sox), and the speed of decompression. Not a test: it prints figures.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "apetestsignals.h"
#include "platform/ape/macdll.h"

namespace {

bool runTool(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 60.0;
  QTemporaryDir dir;
  QString wav;
  if (!ape_test::makeMusic(dir.path(), seconds, &wav)) {
    std::fprintf(stderr, "sox failed\n");
    return 1;
  }
  const double wavBytes = double(QFile(wav).size());
  const double audioSeconds = (wavBytes - 44) / (44100.0 * 4);
  std::printf("material: %.1f s of 16-bit stereo, %.0f bytes\n\n", audioSeconds, wavBytes);
  std::printf("%-12s %12s %9s %10s %12s\n", "encoder", "bytes", "of WAV", "vs flac-8",
              "x real time");

  const QString flac = dir.filePath(QStringLiteral("music.flac"));
  QElapsedTimer timer;
  timer.start();
  if (!runTool(QStringLiteral("flac"), {QStringLiteral("-8"), QStringLiteral("-s"),
                                        QStringLiteral("-f"), wav, QStringLiteral("-o"), flac})) {
    std::fprintf(stderr, "flac failed\n");
    return 1;
  }
  const double flacSeconds = double(timer.nsecsElapsed()) / 1e9;
  const double flacBytes = double(QFile(flac).size());
  std::printf("%-12s %12.0f %8.2f%% %9.2f%% %12.1f\n", "flac -8", flacBytes,
              100 * flacBytes / wavBytes, 100.0, audioSeconds / flacSeconds);

  for (int level : {1000, 2000, 3000, 4000}) {
    const QString ape = dir.filePath(QStringLiteral("music%1.ape").arg(level));
    timer.restart();
    const int code =
        macdll::CompressFile(QFile::encodeName(wav).constData(), QFile::encodeName(ape).constData(),
                             level, nullptr, nullptr, nullptr);
    const double took = double(timer.nsecsElapsed()) / 1e9;
    if (code != 0) {
      std::fprintf(stderr, "level %d failed: %d\n", level, code);
      return 1;
    }
    const double bytes = double(QFile(ape).size());
    std::printf("%-12s %12.0f %8.2f%% %9.2f%% %12.1f\n",
                QStringLiteral("APE %1").arg(level).toLatin1().constData(), bytes,
                100 * bytes / wavBytes, 100 * bytes / flacBytes, audioSeconds / took);

    const QString back = dir.filePath(QStringLiteral("back%1.wav").arg(level));
    timer.restart();
    macdll::DecompressFile(QFile::encodeName(ape).constData(), QFile::encodeName(back).constData(),
                           nullptr, nullptr, nullptr);
    std::printf("%-12s %12s %9s %10s %12.1f\n", "  decompress", "", "", "",
                audioSeconds / (double(timer.nsecsElapsed()) / 1e9));
  }
  return 0;
}
