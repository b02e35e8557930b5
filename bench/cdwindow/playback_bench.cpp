// The CPU share of the CD window playing a disc image with its spectrum on,
// against `ffplay -nodisp` (and `paplay`) playing the same samples from a
// WAV file: whole process against whole process, 20 s of music-like
// material, seven alternating pairs, the ratio of the CPU shares per pair,
// their median and range. Needs a sound server (run it under the test
// services); under xvfb-run the window's drawing reaches an X server too.
// At most 1.0 against ffplay is the goal. A run of ours counts only when the
// window played the track to within a second of its end.
//   cdwindow_playback_bench [folder for the files [pairs]]
//   cdwindow_playback_bench --play CUE SECONDS   (the measured side)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "apetestsignals.h"
#include "bench/support/pairs.h"
#include "cdwindow/frmconvert.h"
#include "common/modbass.h"
#include "platform/shell/programfolder.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using varelune::cdwindow::frmConvert;

extern char **environ;

namespace {

int pairs = 7;
constexpr double kSeconds = 20;
constexpr double kFfplayLimit = 1.5;
constexpr double kPlayedSlack = 1.0;

// The measured side: the window plays the image's one track with the
// spectrum running, as a user would, to its end (as ffplay -autoexit
// does); it fails (3) when the track did not play to within a second of
// its end before twice its length had passed.
int play(const char *cue, double seconds) {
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

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--play") return play(argv[2], std::atof(argv[3]));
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
  const std::vector<std::string> ours = {QCoreApplication::applicationFilePath().toStdString(),
                                         "--play", cue.toStdString(), std::to_string(seconds)};
  const bool ffplay = comparePeer(
      "Playback against ffplay -nodisp", ours,
      {"ffplay", "-nodisp", "-autoexit", "-loglevel", "quiet", wav.toStdString()}, kFfplayLimit);
  // For the reader, not the limit: paplay decodes nothing and draws nothing.
  comparePeer("Playback against paplay", ours, {"paplay", wav.toStdString()}, 0);
  return ffplay ? 0 : 1;
}
