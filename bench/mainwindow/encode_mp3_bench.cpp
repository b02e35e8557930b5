// EncodeMp3 of a three-minute WAV of music-like material, as a whole
// process, against lame run directly on the same file with the same options.
// Prints the median ratio (ours / direct) of seven alternating pairs; the
// goal is at most 1.05. A run counts only when its MP3 decodes whole.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "apetestsignals.h"
#include "bench/support/checks.h"
#include "bench/support/pairs.h"
#include "common/modbass.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"
#include "platform/shell/programfolder.h"

namespace {

// The window's side, as the form does it: events at most every 10 ms.
class BenchWindow : public varelune::mainwindow::EncoderObserver {
 public:
  BenchWindow() { clock_.start(); }
  void setProgressBar(int) override {}
  void setProgressLabel(const QString &) override {}
  void notice(const QString &message) override {
    std::fprintf(stderr, "notice: %s\n", message.toUtf8().constData());
  }
  void pumpMessages() override {
    if (last_ >= 0 && clock_.elapsed() - last_ < 10) return;
    last_ = clock_.elapsed();
    QCoreApplication::processEvents();
  }
  void setStopEnabled(bool) override {}

 private:
  QElapsedTimer clock_;
  qint64 last_ = -1;
};

constexpr int kPairs = 7;
constexpr double kLimit = 1.05;

// The measured side, as a whole process: EncodeMp3 of one file.
int encodeOnly(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QString programFolder =
      QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath();
  varelune::setProgramFolder(programFolder);
  if (!varelune::loadBassLibraries(programFolder).ok()) {
    std::fprintf(stderr, "audio libraries not found in %s\n", qPrintable(programFolder));
    return 2;
  }
  BenchWindow window;
  varelune::mainwindow::EncoderEngine engine(window);
  return engine.EncodeMp3(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])).ok ? 0
                                                                                               : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--encode") return encodeOnly(argc, argv);
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  QString wav;
  if (!ape_test::makeMusic(dir.path(), 180, &wav)) {
    std::fprintf(stderr, "cannot make the material (sox)\n");
    return 2;
  }
  const double seconds = bench::secondsOf(bench::decodeSamples(wav));
  const QString self = QCoreApplication::applicationFilePath();
  const QString mine = dir.path() + QStringLiteral("/ours.Mp3");
  const QString direct = dir.path() + QStringLiteral("/direct.mp3");
  // The same switches as the default options: -b 128 -o; lame alone on
  // both sides, one thread each.
  const bench::PairedRatio result = bench::comparePairs(
      kPairs,
      [&] {
        return bench::checkedRun(
            "EncodeMp3",
            [&] {
              QFile::remove(mine);
              return bench::timeProcess(self, {QStringLiteral("--encode"), wav, mine});
            },
            [&] { return bench::decodesWhole(mine, seconds, bench::kMp3Slack); });
      },
      [&] {
        // Synced, the file and then its folder, as the adapter's commit
        // syncs the output it keeps.
        return bench::checkedRun(
            "lame",
            [&] {
              QFile::remove(direct);
              return bench::timeProcess(
                  QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("lame \"$@\" && sync \"$3\" && sync \"${3%/*}\""),
                   QStringLiteral("sh"), QStringLiteral("--silent"), wav, direct,
                   QStringLiteral("-b"), QStringLiteral("128"), QStringLiteral("-o")});
            },
            [&] { return bench::decodesWhole(direct, seconds, bench::kMp3Slack); });
      });
  if (!result.ok) return 2;
  bench::printPairs("EncodeMp3 against lame directly", result, kLimit);
  return result.median <= kLimit ? 0 : 1;
}
