// EncodeMp3 on a five-minute WAV against lame on the same file with the
// same options, in the same run. Prints the ratio (ours / direct); the
// goal is at most 1.05.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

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

qint64 timeMs(const std::function<bool()> &work, bool &ok) {
  QElapsedTimer timer;
  timer.start();
  ok = work();
  return timer.elapsed();
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
  const QString programFolder = QDir(folder).canonicalPath();
  varelune::setProgramFolder(programFolder);
  if (!varelune::loadBassLibraries(programFolder).ok()) {
    std::fprintf(stderr, "audio libraries not found in %s\n", qPrintable(programFolder));
    return 1;
  }
  QTemporaryDir dir;
  const QString wav = dir.path() + QStringLiteral("/five minutes.wav");
  if (QProcess::execute(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("sine=frequency=440:sample_rate=44100:duration=300"),
                         QStringLiteral("-ac"), QStringLiteral("2"), wav}) != 0)
    return 1;

  BenchWindow window;
  varelune::mainwindow::EncoderEngine engine(window);
  const int rounds = 3;
  qint64 ours = 0;
  qint64 direct = 0;
  for (int round = 0; round < rounds; ++round) {
    bool ok = false;
    const QString mine = dir.path() + QStringLiteral("/ours.Mp3");
    ours += timeMs([&] { return engine.EncodeMp3(wav, mine).ok; }, ok);
    if (!ok) return 1;
    // The same switches as the default options: -b 128 -o.
    direct += timeMs(
        [&] {
          return QProcess::execute(
                     QStringLiteral("lame"),
                     {QStringLiteral("--silent"), wav, dir.path() + QStringLiteral("/direct.mp3"),
                      QStringLiteral("-b"), QStringLiteral("128"), QStringLiteral("-o")}) == 0;
        },
        ok);
    if (!ok) return 1;
  }
  std::printf("EncodeMp3 %lld ms, lame directly %lld ms (%d rounds): ratio %.3f (goal <= 1.05)\n",
              static_cast<long long>(ours / rounds), static_cast<long long>(direct / rounds),
              rounds, static_cast<double>(ours) / static_cast<double>(direct));
  return 0;
}
