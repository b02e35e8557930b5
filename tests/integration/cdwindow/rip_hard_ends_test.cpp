// The ends of a rip that no handler sees, worked through the CD window's
// own buttons with the real encoders: the program killed with SIGKILL in the
// middle of a track, alone or together with every encoder it started. An
// older file of the track's name is under its name byte for byte at once,
// nothing else of the rip shows (the WAV file a target is made from is a
// hidden temporary too), and the hidden files the end left go at the next
// start, as with the next rip into the folder.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <unistd.h>

#include <csignal>

#include "cdwindow/ripformats.h"
#include "common/modbass.h"
#include "common/tray.h"
#include "platform/base/runfolders.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/cdwindow/ripwindow.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using namespace varelune::cdwindow;
using namespace rip_testing;

namespace {

constexpr int kFrames = 750;  // ten seconds a track: long enough to be ended in
constexpr double kSeconds = kFrames / 75.0;
const char kHelperVariable[] = "VARELUNE_TEST_RIP_HARD_END";

QStringList temporariesIn(const QString &folder) {
  return QDir(folder).entryList({QStringLiteral(".vl-*")}, QDir::Files | QDir::Hidden);
}

// Processes whose command line names the folder (the rip's encoders).
bool anyProcessNaming(const QString &folder) {
  const QByteArray needle = folder.toUtf8();
  for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    entry.toLongLong(&number);
    if (number && entry != QString::number(::getpid()) &&
        testing_support::readFile(QStringLiteral("/proc/%1/cmdline").arg(entry)).contains(needle))
      return true;
  }
  return false;
}

class HardEnds : public RipWindow {
 protected:
  testing_support::DiscImageSpec discSpec() const override {
    testing_support::DiscImageSpec spec = testing_support::plainDisc(2, kFrames);
    spec.noise = true;
    return spec;
  }
  double trackSeconds() const override { return kSeconds; }
};

// The window in a process of its own (over a disc image of its own): it
// rips the first track into the given folder until it is ended. Disabled:
// only the hard-end cases run it.
TEST_F(HardEnds, DISABLED_RipsUntilEnded) {
  const QList<QByteArray> parts = qgetenv(kHelperVariable).split('|');
  ASSERT_EQ(parts.size(), 2);
  const int target = parts[0].toInt();
  openWindow(drive->drive());
  part->FilePath->setText(QString::fromUtf8(parts[1]) + QLatin1Char('/'));
  chooseTarget(target);
  tick({1});
  rip(target);
  for (;;) pause();  // a rip that ended before the signal must not look like one cut short
}

struct HardEnd {
  int target;
  bool tree;  // every encoder dies with the program at once
  bool older;
};

class EveryHardEnd : public HardEnds, public ::testing::WithParamInterface<HardEnd> {
 protected:
  static bool madeFromWav(int target) {
    const RipKind kind = ripTarget(target)->kind;
    return kind == RipKind::Ape || kind == RipKind::WavProgram;
  }
  // The encoder works on the track: its hidden output is there (and, for
  // the targets made from a WAV file, beside the rip's own temporary WAV).
  bool encoding(int target) const {
    QSet<QString> groups;
    for (const QString &name : temporariesIn(out.path())) groups.insert(name.left(10));
    return groups.size() >= (madeFromWav(target) ? 2 : 1);
  }
  void SetUp() override {
    HardEnds::SetUp();
    // The folders of the last rips are remembered here, for this test's starts only.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
  }
  void TearDown() override {
    qunsetenv("XDG_DATA_HOME");
    HardEnds::TearDown();
  }
  QTemporaryDir data;
};

TEST_P(EveryHardEnd, TheOlderFileKeepsItsNameAndTheNextRipRemovesWhatWasLeft) {
  const HardEnd c = GetParam();
  const QByteArray older = QByteArray("an older output of the user's, ") +
                           QByteArray::number(c.target) + QByteArray(3000, '\x5A');
  if (c.older) {
    ASSERT_TRUE(testing_support::writeFile(output(1, c.target), older));
  }

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kHelperVariable),
                     QStringLiteral("%1|%2").arg(c.target).arg(out.path()));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  // A process group of its own: the whole tree can be ended at once.
  program.setChildProcessModifier([] { ::setpgid(0, 0); });
  program.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=HardEnds.DISABLED_RipsUntilEnded")});
  ASSERT_TRUE(program.waitForStarted(30000));
  QDeadlineTimer deadline(120000);
  bool underWay = false;
  while (!(underWay = encoding(c.target)) && !deadline.hasExpired() &&
         program.state() == QProcess::Running)
    QThread::msleep(1);
  ASSERT_TRUE(underWay);
  const auto pid = static_cast<pid_t>(program.processId());
  ::kill(c.tree ? -pid : pid, SIGKILL);
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
  QDeadlineTimer gone(60000);
  while (anyProcessNaming(out.path()) && !gone.hasExpired()) QThread::msleep(20);
  EXPECT_FALSE(anyProcessNaming(out.path())) << "an encoder of the ended rip is still there";

  // At once, before anything else runs: the older file never left its name.
  const QStringList visible = QDir(out.path()).entryList(QDir::Files);
  if (c.tree) {
    EXPECT_FALSE(temporariesIn(out.path()).isEmpty()) << "nobody was left to remove them";
  }
  if (c.older) {
    EXPECT_EQ(testing_support::readFile(output(1, c.target)), older);
  } else {
    EXPECT_FALSE(visible.contains(name(1, c.target))) << "a cut track was kept";
  }
  // Nothing of the rip is the user's, the WAV file a target is made from
  // included: whatever the end left is hidden.
  EXPECT_EQ(visible, c.older ? QStringList{name(1, c.target)} : QStringList());

  // The next start sweeps the folder of the last rip: nothing hidden is left.
  varelune::base::sweepRememberedRunFolders();
  EXPECT_EQ(temporariesIn(out.path()), QStringList());
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), visible);

  // The next rip into the folder: the second track, whole.
  openWindow(drive->drive());
  chooseTarget(c.target);
  tick({2});
  rip(c.target);
  expectNoProcessLeft();
  EXPECT_EQ(tray.messages, (QStringList{ripBeginNotice(c.target), ripDoneNotice()}));
  EXPECT_TRUE(whole(2, c.target));
  QStringList expected{name(2, c.target)};
  if (c.older) expected << name(1, c.target);
  expected.sort();
  EXPECT_EQ(filesIn(out.path()), expected);
  if (c.older) {
    EXPECT_EQ(testing_support::readFile(output(1, c.target)), older);
  }
}

std::vector<HardEnd> everyHardEnd() {
  std::vector<HardEnd> cases;
  // PAC has no encoder on this system.
  for (int target = 0; target <= 12; ++target)
    for (bool tree : {false, true})
      for (bool older : {true, false}) cases.push_back({target, tree, older});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Rip, EveryHardEnd, ::testing::ValuesIn(everyHardEnd()),
                         [](const auto &info) {
                           return "T" + std::to_string(info.param.target) +
                                  (info.param.tree ? "_TreeKilled" : "_Killed") +
                                  (info.param.older ? "_Older" : "_None");
                         });

}  // namespace
