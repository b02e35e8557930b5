// The CPU share of the CD window playing a disc image with its spectrum on,
// against `ffplay -nodisp` (and `paplay`) playing the same samples from a
// WAV file: whole process against whole process, 20 s of music-like
// material, seven alternating pairs, the ratio of the CPU shares per pair,
// their median and range. Needs a sound server (run it under the test
// services). The window draws on an X server, as on a desktop: the one
// named by DISPLAY when QT_QPA_PLATFORM is xcb, else a private Xvfb; only
// without Xvfb does it draw offscreen, and the figures say which.
// At most 1.0 against ffplay is the limit. A run of ours counts only when the
// window played the track to within a second of its end. Each run of ours
// also counts the wake-ups of the library's playback thread (its voluntary
// context switches) while it plays: fewer than 40 a second is the limit.
//   cdwindow_playback_bench [folder for the files [pairs]]
//   cdwindow_playback_bench --play CUE SECONDS [REPORT]   (the measured side;
//   REPORT gets the playback thread's wake-ups a second)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "apetestsignals.h"
#include "bench/support/pairs.h"
#include "bench/support/xserver.h"
#include "cdwindow/frmconvert.h"
#include "common/modbass.h"
#include "platform/audio/playback.h"
#include "platform/shell/programfolder.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"
#include "tests/support/processes.h"

using varelune::cdwindow::frmConvert;

extern char **environ;

namespace {

int pairs = 7;
constexpr double kSeconds = 20;
constexpr double kFfplayLimit = 1.0;
constexpr double kWakeUpLimit = 40;
constexpr double kPlayedSlack = 1.0;

// The voluntary context switches of this process's playback thread so far;
// none while it has not started.
std::optional<long long> playbackThreadSwitches() {
  return testing_support::threadSleeps(varelune::audio::playback::kThreadName);
}

// Counts the playback thread's wake-ups from start() to stop().
class WakeUpCount {
 public:
  void start() {
    first_ = playbackThreadSwitches();
    clock_.start();
  }
  void stop() {
    if (!first_ || rate_ >= 0) return;
    if (const auto last = playbackThreadSwitches())
      rate_ = double(*last - *first_) / (double(clock_.nsecsElapsed()) / 1e9);
  }
  double perSecond() const { return rate_; }  // < 0: not measured

 private:
  std::optional<long long> first_;
  QElapsedTimer clock_;
  double rate_ = -1;
};

// The measured side: the window plays the image's one track with the
// spectrum running, as a user would, to its end (as ffplay -autoexit
// does); it fails (3) when the track did not play to within a second of
// its end before twice its length had passed.
int play(const char *cue, double seconds, const char *report) {
  setenv("VARELUNE_CD_IMAGES", cue, 1);
  int argc = 1;
  char name[] = "playback";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);
  varelune::setProgramFolder(testing_support::buildDir());
  if (!varelune::loadBassLibraries(testing_support::buildDir()).ok()) return 2;
  if (!varelune::bass().BASS_Init(1, 44100, 0, nullptr, nullptr)) return 2;
  {
    frmConvert window;
    window.Form_Load();
    window.show();
    window.selectEntry(window.CDDrive, window.CDDrive->count() - 1);
    window.CmdPlay->click();
    if (window.CDStream == 0) return 2;
    WakeUpCount wakeUps;
    wakeUps.start();
    // How far it played, looked at as the window's own status timer does.
    // exit(), not quit(): quit first asks the windows to close, and the CD
    // window refuses a close that does not come from its quit button.
    double played = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const auto &bass = varelune::bass();
      if (window.CDStream != 0 &&
          bass.BASS_ChannelIsActive(window.CDStream) != BASS_ACTIVE_STOPPED) {
        const QWORD at = bass.BASS_ChannelGetPosition(window.CDStream);
        played = std::max(played, double(varelune::BytesToSeconds(window.CDStream, DWORD(at))));
        if (played < seconds - 0.05) return;
      }
      wakeUps.stop();
      QCoreApplication::exit(0);
    });
    watch.start(50);
    QTimer::singleShot(int(seconds * 2000), &app, [] { QCoreApplication::exit(0); });
    app.exec();
    window.CmdStop_Click();
    if (played < seconds - kPlayedSlack) {
      std::fprintf(stderr, "played %.1f s of %.1f s\n", played, seconds);
      return 3;
    }
    // Without the thread the run still counts; the wake-ups' figure fails.
    if (report && wakeUps.perSecond() < 0) {
      std::fprintf(stderr, "no playback thread (%s) found\n",
                   varelune::audio::playback::kThreadName);
    } else if (report) {
      QFile out(QString::fromLocal8Bit(report));
      if (!out.open(QIODevice::Append) ||
          out.write(QByteArray::number(wakeUps.perSecond()) + '\n') < 0)
        return 2;
    }
  }
  varelune::bass().BASS_Free();
  return 0;
}

// CPU seconds over wall seconds of one whole process; < 0 on failure (what
// it says of that reaches our standard error).
double cpuShare(const std::vector<std::string> &command) {
  std::vector<char *> argv;
  for (const std::string &word : command) argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  QElapsedTimer wall;
  wall.start();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return cpu / (double(wall.nsecsElapsed()) / 1e9);
}

// Alternating pairs of whole processes: every pair's ratio of CPU shares,
// the median and the range.
bool comparePeer(const char *label, const std::vector<std::string> &ours,
                 const std::vector<std::string> &peer, double limit) {
  const bench::PairedRatio result = bench::comparePairs(
      pairs, [&] { return cpuShare(ours); }, [&] { return cpuShare(peer); });
  return bench::reportPairs(label, result, limit, {"% of a core", 100});
}

// Where the measured window draws, set in the environment its runs inherit:
// "xcb" on an X server, or "offscreen".
QByteArray chooseScreen(bench::PrivateXServer &server) {
  if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !qgetenv("DISPLAY").isEmpty()) return "xcb";
  const QString display = server.start();
  if (display.isEmpty()) {
    std::printf("No X server (Xvfb) could be started: the window draws offscreen\n");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return "offscreen";
  }
  qputenv("DISPLAY", display.toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  return "xcb";
}

// The median of the playback thread's wake-ups a second over every run of ours.
bool reportWakeUps(const QString &report) {
  QFile in(report);
  std::vector<double> rates;
  if (in.open(QIODevice::ReadOnly))
    for (const QByteArray &line : in.readAll().split('\n'))
      if (!line.isEmpty()) rates.push_back(line.toDouble());
  if (rates.empty()) {
    std::printf("Playback thread wake-ups: not measured\n");
    return false;
  }
  std::sort(rates.begin(), rates.end());
  const std::size_t n = rates.size();
  const double median = n % 2 ? rates[n / 2] : (rates[n / 2 - 1] + rates[n / 2]) / 2;
  std::printf(
      "Playback thread wake-ups: median %.1f a second, range %.1f-%.1f over %zu runs "
      "(limit %.0f)\n",
      median, rates.front(), rates.back(), n, kWakeUpLimit);
  std::fflush(stdout);
  return median < kWakeUpLimit;
}

}  // namespace

int main(int argc, char **argv) {
  if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "--play")
    return play(argv[2], std::atof(argv[3]), argc == 5 ? argv[4] : nullptr);
  QCoreApplication app(argc, argv);
  QTemporaryDir scratch;
  const QString folder = argc > 1 && *argv[1] ? QString::fromLocal8Bit(argv[1]) : scratch.path();
  if (argc > 2) pairs = std::max(1, std::atoi(argv[2]));
  QString music;
  if (!ape_test::makeMusic(folder, kSeconds, &music)) {
    std::fprintf(stderr, "cannot make the material (sox)\n");
    return 2;
  }
  // The same samples as a disc image (whole sectors) and as a WAV file.
  QByteArray pcm = testing_support::decodeWithFfmpeg(music);
  pcm.truncate(pcm.size() - pcm.size() % 2352);
  const QString bin = folder + QStringLiteral("/music.bin");
  const QString cue = folder + QStringLiteral("/music.cue");
  const QString wav = folder + QStringLiteral("/music.wav");
  if (pcm.isEmpty() || !testing_support::writeFile(bin, pcm) ||
      !testing_support::writeFile(
          cue, "FILE \"music.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n") ||
      !testing_support::writeFile(wav, ape_test::makeWav({}, pcm))) {
    std::fprintf(stderr, "cannot write the material\n");
    return 2;
  }
  const double seconds = double(pcm.size()) / (44100.0 * 4);
  const QString report = folder + QStringLiteral("/wake-ups.txt");
  QFile::remove(report);
  const std::vector<std::string> ours = {QCoreApplication::applicationFilePath().toStdString(),
                                         "--play", cue.toStdString(), std::to_string(seconds),
                                         report.toStdString()};
  bench::PrivateXServer server;
  const QByteArray screen = chooseScreen(server);
  const QByteArray againstFfplay = "Playback (" + screen + ") against ffplay -nodisp";
  const QByteArray againstPaplay = "Playback (" + screen + ") against paplay";
  const bool ffplay = comparePeer(
      againstFfplay.constData(), ours,
      {"ffplay", "-nodisp", "-autoexit", "-loglevel", "quiet", wav.toStdString()}, kFfplayLimit);
  // For the reader, not the limit: paplay decodes nothing and draws nothing.
  comparePeer(againstPaplay.constData(), ours, {"paplay", wav.toStdString()}, 0);
  const bool wakeUps = reportWakeUps(report);
  return ffplay && wakeUps ? 0 : 1;
}
