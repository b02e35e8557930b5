// What the sweep of an output folder takes, seen through the main window:
// a run into a folder holding files of the temporaries' shape that the
// program never made (the user's own, an older track an earlier version set
// aside under such a name, the user's copy of a leftover named like it)
// leaves every one as it was; and what a run killed with its whole process
// tree left goes at the next start of the program, before any run into
// that folder.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <map>

#include "common/modbass.h"
#include "mainwindow/frmmain.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"

using varelune::mainwindow::FrmMain;

namespace {

// Files of our names' shape that are not ours, with their contents.
const std::map<QString, QByteArray> kUsersFiles = {
    {QStringLiteral(".vl-backup"), "the user's backup"},
    {QStringLiteral(".vl-photos.jpg"), "the user's photos"},
    {QStringLiteral(".vl-config.json"), "{\"the user's\": \"settings\"}"},
    // An older track the previous version set aside under a temporary name.
    {QStringLiteral(".vl-Ab12Cd"), "an older track, the only copy"},
    // The user's plain copy of a leftover beside it, to play it.
    {QStringLiteral(".vl-Mk0001.wav"), "RIFF a leftover, copied by the user"},
};

// What a hard end of an earlier run left: one of our marked temporaries.
const QString kLeftover = QStringLiteral(".vl-Mk0001");

void putUsersFiles(const QString &folder) {
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const auto &[name, text] : kUsersFiles)
    ASSERT_TRUE(testing_support::writeFile(folder + u'/' + name, text));
}

void putLeftover(const QString &folder) {
  const QString leftover = folder + u'/' + kLeftover;
  ASSERT_TRUE(testing_support::writeFile(leftover, "RIFF a leftover, copied by the user"));
  ASSERT_EQ(
      ::setxattr(QFile::encodeName(leftover).constData(), "user.varelune.temporary", "1", 1, 0), 0);
}

void expectUsersFiles(const QString &folder) {
  for (const auto &[name, text] : kUsersFiles)
    EXPECT_EQ(testing_support::readFile(folder + u'/' + name), text) << name.toStdString();
}

// Names of the temporaries' shape that the user did not put there.
QStringList othersOfOurShape(const QString &folder) {
  QStringList found;
  for (const QString &name :
       QDir(folder).entryList({QStringLiteral(".vl-*")}, QDir::Files | QDir::Hidden))
    if (!kUsersFiles.count(name)) found << name;
  return found;
}

bool anyProcessNaming(const QString &text) {
  const QByteArray needle = text.toUtf8();
  for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number || pid == QCoreApplication::applicationPid()) continue;
    const QByteArray stat = testing_support::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z") continue;
    if (testing_support::readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(needle))
      return true;
  }
  return false;
}

struct Target {
  const char *name;
  int sourcePosition;  // 0 WAV
  int target;
  const char *output;
};

// An outside encoder with a suffix of its own, one inside the program, one
// fed through a pipe.
const Target kTargets[] = {
    {"Wv", 0, 6, "song.Wv"},
    {"Ape", 0, 1, "song.Ape"},
    {"Mp3", 0, 0, "song.Mp3"},
};

void PrintTo(const Target &t, std::ostream *out) {
  *out << t.name;
}

class LeftoverSweep : public EndingRunFixture<::testing::TestWithParam<Target>> {
 protected:
  void SetUp() override {
    EndingRunFixture::SetUp();
    // The last runs' folders are remembered here, not in the user's own data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
  }
  void TearDown() override {
    // As the program's end does: the next start opens the device again.
    if (varelune::bassLibrariesLoaded()) varelune::bass().BASS_Free();
    qunsetenv("XDG_DATA_HOME");
    EndingRunFixture::TearDown();
  }
};

TEST_P(LeftoverSweep, ARunLeavesFilesOfOurShapeThatItDidNotMake) {
  const Target &t = GetParam();
  putUsersFiles(outFolder());
  putLeftover(outFolder());
  const QString source = dir.filePath(QStringLiteral("song.wav"));
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, 16, 1.0, 440.0}));
  ASSERT_TRUE(runOne(t.sourcePosition, t.target, source));
  EXPECT_EQ(tray.messages().count(endNotice()), 1) << shown();
  EXPECT_TRUE(QFile::exists(outFolder() + u'/' + QLatin1String(t.output)));
  expectUsersFiles(outFolder());
  EXPECT_EQ(othersOfOurShape(outFolder()), QStringList());
}

const char kHelperVariable[] = "VARELUNE_TEST_LEFTOVER_SWEEP";

// The window in a process of its own, run until it is killed.
TEST(LeftoverSweepProgram, DISABLED_RunsUntilKilled) {
  runUntilEnded(kHelperVariable);
}

TEST_P(LeftoverSweep, WhatAKilledRunLeftGoesAtTheNextStart) {
  const Target &t = GetParam();
  putUsersFiles(outFolder());
  const QString source = dir.filePath(QStringLiteral("song.wav"));
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, 16, 20.0, 440.0}));

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(
      QString::fromLatin1(kHelperVariable),
      QStringLiteral("%1|%2|%3|%4").arg(t.sourcePosition).arg(t.target).arg(outFolder(), source));
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  // A group of its own: the program and every encoder and guard die at once.
  program.setChildProcessModifier([] { ::setpgid(0, 0); });
  program.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=LeftoverSweepProgram.DISABLED_*")});
  ASSERT_TRUE(program.waitForStarted(30000));
  QDeadlineTimer deadline(120000);
  while (othersOfOurShape(outFolder()).isEmpty() && !deadline.hasExpired() &&
         program.state() == QProcess::Running)
    QThread::msleep(1);
  ASSERT_FALSE(othersOfOurShape(outFolder()).isEmpty()) << "the encode never began";
  ::kill(-static_cast<pid_t>(program.processId()), SIGKILL);
  ASSERT_TRUE(program.waitForFinished(60000));
  QDeadlineTimer gone(60000);
  while (anyProcessNaming(outFolder()) && !gone.hasExpired()) QThread::msleep(20);
  ASSERT_FALSE(anyProcessNaming(outFolder()));
  // Nobody was left to remove them.
  ASSERT_FALSE(othersOfOurShape(outFolder()).isEmpty());
  expectUsersFiles(outFolder());
  putLeftover(outFolder());

  // The next start, through the window's own load.
  FrmMain window(testInstanceName("sweep"));
  try {
    window.Form_Load();
  } catch (const varelune::ProgramTerminated &) {
    FAIL() << "the start ended the program";
  }
  QDeadlineTimer swept(60000);
  while (!othersOfOurShape(outFolder()).isEmpty() && !swept.hasExpired()) {
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
  EXPECT_EQ(othersOfOurShape(outFolder()), QStringList());
  expectUsersFiles(outFolder());
  EXPECT_FALSE(QFile::exists(outFolder() + u'/' + QLatin1String(t.output)));
  varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Delete, varelune::TrayIconData);
}

INSTANTIATE_TEST_SUITE_P(Window, LeftoverSweep, ::testing::ValuesIn(kTargets),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
