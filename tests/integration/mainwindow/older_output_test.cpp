// Every way an item of a run can end, through the window's own controls and
// the real encoders: an older file of the output's name stays byte for byte
// unless the item finished, and where none was there nothing is left: a
// stop (by the mouse, by the accessibility action or by the close box)
// never leaves a cut file under the output's name, and never says the run
// succeeded. No temporary file and no encoder process is left, and the
// notices say what happened. Ends no handler sees (SIGKILL of the program,
// or of it with every encoder at once) leave the older file under its name
// at once, and their hidden leftovers go with the next run into the folder.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "common/tray.h"
#include "controls/xp_progressbar.h"
#include "mainwindow/frmmain.h"
#include "platform/shell/terminate.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/fixtures.h"
#include "tests/support/processes.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

using testing_support::processesNaming;
using varelune::mainwindow::FrmMain;

namespace {

const QString kEndNotice = endNotice();
const QString kErrorWord = errorWord();

// Every road an output is made on: the encoders on standard input, the APE
// codec in the program, the encoders run on a WAV file, the WMA encoder, a
// 24-bit WAV fed to flac as it is, and the decoding to WAV (the output
// itself, or the temporary WAV an APE is made from).
struct Target {
  const char *name;
  int sourcePosition;  // 0 WAV, 4 FLAC
  const char *source;
  int target;
  const char *output;
  bool outsideEncoder;  // an encoder process of ours that can fail
  int bits = 16;        // of the source
  // Made from a temporary WAV, which the run is told to delete.
  bool temporaryWav = false;
};

const Target kTargets[] = {
    {"Mp3", 0, "song.wav", 0, "song.Mp3", true},
    {"Ape", 0, "song.wav", 1, "song.Ape", false},
    {"Mpc", 0, "song.wav", 2, "song.Mpc", true},
    {"Ogg", 0, "song.wav", 3, "song.Ogg", true},
    {"Flac", 0, "song.wav", 4, "song.Flac", true},
    {"Flac24", 0, "song.wav", 4, "song.Flac", true, 24},
    {"Aac", 0, "song.wav", 5, "song.Aac", true},
    {"Wv", 0, "song.wav", 6, "song.Wv", true},
    {"Tta", 0, "song.wav", 7, "song.Tta", true},
    {"Wma", 0, "song.wav", 9, "song.Wma", false},
    {"Mp4", 0, "song.wav", 10, "song.Mp4", true},
    {"M4a", 0, "song.wav", 11, "song.M4a", true},
    {"Shn", 0, "song.wav", 12, "song.Shn", true},
    {"Wav", 4, "song.flac", 14, "song.Wav", false},
    {"FlacToApe", 4, "song.flac", 1, "song.Ape", false, 16, true},
};

enum class End {
  EncoderFails,
  Stop,
  AccessibleStop,
  DiskFull,
  Terminated,
  CloseBox,
  Killed,
  TreeKilled
};

struct EndCase {
  const char *name;
  End end;
};

const EndCase kEnds[] = {
    {"EncoderFails", End::EncoderFails},
    {"Stop", End::Stop},
    {"AccessibleStop", End::AccessibleStop},
    {"DiskFull", End::DiskFull},
    {"Terminated", End::Terminated},
    {"CloseBox", End::CloseBox},
    {"Killed", End::Killed},
    {"TreeKilled", End::TreeKilled},
};

// The stop command as a screen reader gives it: the button's press action.
void pressByAccessibility(QWidget *button) {
  QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Ended from outside the program, which runs in a process of its own.
bool endsTheProgram(End end) {
  return end == End::Terminated || end == End::Killed || end == End::TreeKilled;
}
bool noHandlerSees(End end) {
  return end == End::Killed || end == End::TreeKilled;
}
// The run is stopped from inside the window.
bool stops(End end) {
  return end == End::Stop || end == End::AccessibleStop || end == End::CloseBox;
}

using Case = std::tuple<Target, EndCase, bool>;

QStringList temporariesIn(const QString &folder) {
  return QDir(folder).entryList({QStringLiteral(".vl-*")}, QDir::Files | QDir::Hidden);
}

class OlderOutput : public EndingRunFixture<::testing::TestWithParam<Case>> {
 protected:
  // Sets the window up for the target and starts the run; `during` is
  // called every millisecond while the run works.
  void run(const Target &t, const QString &source, const std::function<void(FrmMain &)> &during) {
    FrmMain window;
    window.show();
    window.selectEntry(window.ComIntSet, t.sourcePosition);
    window.selectEntry(window.ComOutSet, t.target);
    window.FilePath->setText(outFolder());
    window.ChkDelWav->setChecked(t.temporaryWav);
    window.AddSingleFile(source);
    QTimer poll;
    if (during) {
      QObject::connect(&poll, &QTimer::timeout, [&] { during(window); });
      poll.start(1);
    }
    try {
      window.CmdWavStart->click();
    } catch (const varelune::ProgramTerminated &) {
      terminated = true;
    }
  }

  // The encode is under way: its temporary file or its output is there.
  bool underWay(const QString &output, bool olderThere) const {
    return !temporariesIn(outFolder()).isEmpty() || (!olderThere && QFile::exists(output));
  }

  bool terminated = false;
};

constexpr double kLongSeconds = 40.0;
// Enough for the program to be ended in the middle of the item.
constexpr double kEndedSeconds = 10.0;
// Enough for the fastest encoder to be still at work when a press comes.
constexpr double kPressedSeconds = 300.0;
const char kHelperVariable[] = "VARELUNE_TEST_OLDER_OUTPUT";

// The window in a process of its own, for the cases where the program is
// ended by a signal: it runs the item until it is ended. Disabled: only the
// ended-program cases run it.
TEST(OlderOutputProgram, DISABLED_RunsUntilEnded) {
  runUntilEnded(kHelperVariable);
}

TEST_P(OlderOutput, AnItemThatDidNotFinishReplacesNothing) {
  const auto &[t, end, olderThere] = GetParam();
  const QString source = dir.path() + QLatin1Char('/') + QLatin1String(t.source);
  const QString output = outFolder() + QLatin1Char('/') + QLatin1String(t.output);

  QByteArray older;
  if (olderThere) {
    // The older output: a whole run of a one-second source of the same name.
    ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, t.bits, 1.0, 440.0}));
    run(t, source, {});
    ASSERT_EQ(tray.messages().count(kEndNotice), 1)
        << tray.messages().join(QLatin1Char('\n')).toStdString();
    older = testing_support::readFile(output);
    ASSERT_FALSE(older.isEmpty());
  } else {
    ASSERT_TRUE(QDir().mkpath(outFolder()));
  }
  // The press action clicks 100 ms after it is given: the encode must last.
  const double length = endsTheProgram(end.end)          ? kEndedSeconds
                        : end.end == End::AccessibleStop ? kPressedSeconds
                                                         : kLongSeconds;
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, t.bits, length, 440.0}));
  tray.notices.clear();

  switch (end.end) {
    case End::EncoderFails: {
      bool killed = false;
      run(t, source, [&](FrmMain &) {
        if (killed || !underWay(output, olderThere)) return;
        // The encoder program the window started dies in the middle, once
        // it has set up its output (its guard runs).
        for (qint64 pid : processesNaming(outFolder(), getpid())) {
          if (processesNaming(outFolder(), pid).isEmpty()) continue;
          ::kill(static_cast<pid_t>(pid), SIGKILL);
          killed = true;
        }
      });
      ASSERT_TRUE(killed);
      break;
    }
    case End::Stop:
    case End::AccessibleStop:
    case End::CloseBox: {
      bool ended = false;
      run(t, source, [&](FrmMain &window) {
        if (ended || !underWay(output, olderThere)) return;
        // The window offers the stop only while an encoder works.
        if (end.end != End::CloseBox && !window.CmdWavStop->isEnabled()) return;
        ended = true;
        if (end.end == End::Stop)
          window.CmdWavStop->click();
        else if (end.end == End::AccessibleStop)
          pressByAccessibility(window.CmdWavStop);
        else
          window.close();  // answered with OK
      });
      ASSERT_TRUE(ended);
      if (end.end == End::CloseBox) {
        EXPECT_TRUE(terminated);
      }
      break;
    }
    case End::DiskFull: {
      const testing_support::FileSizeLimit limit(
          static_cast<rlim_t>(std::max<qsizetype>(older.size(), 20000)) * 3 + 8192);
      run(t, source, {});
      break;
    }
    case End::Terminated:
    case End::Killed:
    case End::TreeKilled: {
      QProcess program;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QString::fromLatin1(kHelperVariable), QStringLiteral("%1|%2|%3|%4")
                                                                   .arg(t.sourcePosition)
                                                                   .arg(t.target)
                                                                   .arg(outFolder(), source));
      program.setProcessEnvironment(environment);
      program.setProcessChannelMode(QProcess::ForwardedChannels);
      // A process group of its own: the whole tree can be ended at once.
      program.setChildProcessModifier([] { ::setpgid(0, 0); });
      program.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=OlderOutputProgram.DISABLED_*")});
      ASSERT_TRUE(program.waitForStarted(30000));
      QDeadlineTimer deadline(120000);
      bool begun = false;
      while (!(begun = underWay(output, olderThere)) && !deadline.hasExpired() &&
             program.state() == QProcess::Running)
        QThread::msleep(1);
      ASSERT_TRUE(begun);
      const auto pid = static_cast<pid_t>(program.processId());
      if (end.end == End::TreeKilled)
        ::kill(-pid, SIGKILL);
      else
        ::kill(pid, end.end == End::Killed ? SIGKILL : SIGTERM);
      ASSERT_TRUE(program.waitForFinished(60000));
      EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
      break;
    }
  }

  if (noHandlerSees(end.end)) {
    // Whatever the end left, the older file never left its name.
    QDeadlineTimer gone(60000);
    while (!processesNaming(outFolder()).isEmpty() && !gone.hasExpired()) QThread::msleep(20);
    if (olderThere) {
      EXPECT_EQ(testing_support::readFile(output), older) << "the older file is not under its name";
    }
    // Nobody was left to remove the temporary of the item.
    if (end.end == End::TreeKilled) {
      EXPECT_FALSE(temporariesIn(outFolder()).isEmpty());
    }
    // The next run into the folder removes what the program left there.
    const QString next =
        dir.path() + QStringLiteral("/next") + QString::fromLatin1(std::strchr(t.source, '.'));
    const QString nextOutput =
        outFolder() + QStringLiteral("/next") + QString::fromLatin1(std::strchr(t.output, '.'));
    ASSERT_TRUE(testing_support::makeTone(next, {44100, 2, 16, 0.5, 440.0}));
    run(t, next, {});
    EXPECT_EQ(tray.messages().count(kEndNotice), 1) << shown();
    EXPECT_TRUE(QFile::exists(nextOutput));
    QFile::remove(nextOutput);
    tray.notices.clear();
  }

  // Nothing of the item runs on, and no temporary file stays.
  QDeadlineTimer deadline(60000);
  while ((!processesNaming(outFolder()).isEmpty() || !temporariesIn(outFolder()).isEmpty()) &&
         !deadline.hasExpired())
    QThread::msleep(20);
  EXPECT_EQ(processesNaming(outFolder()), QList<qint64>());
  EXPECT_EQ(temporariesIn(outFolder()), QStringList());

  const QStringList messages = tray.messages();
  const std::string shown = messages.join(QLatin1Char('\n')).toStdString();
  if (end.end == End::EncoderFails || end.end == End::DiskFull) {
    EXPECT_EQ(messages.count(kEndNotice), 0) << shown;
    EXPECT_FALSE(messages.filter(kErrorWord).isEmpty()) << shown;
  }
  // A stopped run never says it succeeded: its end notice, once, tells of
  // the stop and that no file was made; no error of its own.
  if (stops(end.end)) {
    EXPECT_EQ(messages.count(kEndNotice), 0) << shown;
    EXPECT_EQ(messages.count(FrmMain::stoppedNotice(0)), 1) << shown;
    EXPECT_TRUE(messages.filter(kErrorWord).isEmpty()) << shown;
  }

  const QStringList files = QDir(outFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
  if (olderThere) {
    EXPECT_EQ(files, QStringList{QLatin1String(t.output)});
    EXPECT_EQ(testing_support::readFile(output), older) << "the older file was replaced";
    return;
  }
  EXPECT_EQ(files, QStringList()) << "a file that did not finish was kept";
}

std::string caseName(const ::testing::TestParamInfo<Case> &info) {
  const auto &[t, end, olderThere] = info.param;
  return std::string(t.name) + "_" + end.name + (olderThere ? "_OverOlder" : "_NoOlder");
}

// Every target with every end it can meet: an encoder inside the program
// has no process to fail (the full disk makes it fail). A program ended
// from outside deletes no whole temporary WAV of the item.
std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Target &t : kTargets) {
    for (const EndCase &end : kEnds) {
      if (end.end == End::EncoderFails && !t.outsideEncoder) continue;
      if (t.temporaryWav && endsTheProgram(end.end)) continue;
      for (const bool olderThere : {false, true}) all.emplace_back(t, end, olderThere);
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Window, OlderOutput, ::testing::ValuesIn(cases()), caseName);

}  // namespace
