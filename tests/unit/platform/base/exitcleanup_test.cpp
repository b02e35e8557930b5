// One table of cleanups for the whole process: a temporary output and a
// locked door both go when the program ends by a signal or exits, and a
// signal the program ignores ends nothing and releases nothing.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include <thread>

#include <QDir>
#include <QTemporaryDir>

#include "platform/base/exitcleanup.h"
#include "platform/base/pendingfile.h"
#include "platform/cdrom/drivestate.h"
#include "tests/support/discimage.h"
#include "tests/support/fixtures.h"

using namespace varelune::cdrom;

namespace {

struct EndCase {
  const char *name;
  int signal;
  bool ignored;  // the program ignores the signal from its start
};

void PrintTo(const EndCase &c, std::ostream *out) {
  *out << c.name;
}

// Exit codes of the child that tell what it saw after the signal.
constexpr int kStillHeld = 10;
constexpr int kReleasedEarly = 11;

class ExitCleanup : public ::testing::TestWithParam<EndCase> {};

TEST_P(ExitCleanup, TemporariesAndDoorLocksGoTogether) {
  const EndCase &c = GetParam();
  QTemporaryDir dir;
  setenv("VARELUNE_CD_STATE", qPrintable(dir.filePath(QStringLiteral("state"))), 1);
  const auto image = testing_support::makeDiscImage(dir.path(), testing_support::plainDisc(2));
  ASSERT_TRUE(image.ok);
  Drive drive;
  drive.device = image.cuePath.toStdString();
  drive.image = true;
  const QString out = dir.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(out));
  const std::string output = QString(out + QStringLiteral("/song.Mp3")).toStdString();
  ASSERT_TRUE(testing_support::writeFile(QString::fromStdString(output), "older"));

  // A fresh process: the cleanups are installed there, after the
  // program chose what it ignores.
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};  // an abort leaves no core in the build folder
    setrlimit(RLIMIT_CORE, &noCore);
    if (c.ignored) signal(c.signal, SIG_IGN);
    varelune::base::PendingFile file;
    if (!file.create(output) || !file.write("new", 3) || !setDoorLocked(drive, true)) _exit(3);
    raise(c.signal);
    const bool held = isDoorLocked(drive) && access(file.path().c_str(), F_OK) == 0;
    std::exit(held ? kStillHeld : kReleasedEarly);  // exit runs the table, no destructors
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (c.ignored) {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kStillHeld) << "an ignored signal released something";
  } else {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal);
  }
  EXPECT_FALSE(isDoorLocked(drive));
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("song.Mp3")});
  EXPECT_EQ(testing_support::readFile(QString::fromStdString(output)), QByteArray("older"));
  setDoorLocked(drive, false);
  unsetenv("VARELUNE_CD_STATE");
}

const EndCase kCases[] = {
    {"Term", SIGTERM, false},        {"Hangup", SIGHUP, false},
    {"Interrupt", SIGINT, false},    {"IgnoredInterrupt", SIGINT, true},
    {"IgnoredHangup", SIGHUP, true}, {"Abort", SIGABRT, false},
};

INSTANTIATE_TEST_SUITE_P(Signals, ExitCleanup, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A program whose second thread does `work` in a loop, ended by SIGTERM on
// its main thread at a moment that changes with `round`. `work` is called
// with the descriptor on which it says once that it is under way.
void endMidWork(int round, const std::function<void(int ready)> &work) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    std::thread worker(work, ready[1]);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  usleep(static_cast<useconds_t>(round % 7) * 100);
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
}

void sayUnderWay(int ready, bool &told) {
  if (!told && write(ready, "r", 1) != 1) _exit(5);
  told = true;
}

// The signal reaches another thread than the one making a temporary: the
// file (and the name that holds it, for one with a suffix) is in the table
// before the table runs, whatever the moment.
TEST(ExitCleanupRace, ASignalOnAnotherThreadLeavesNoTemporary) {
  QTemporaryDir dir;
  const std::string output = dir.filePath(QStringLiteral("song.Mp3")).toStdString();
  for (int round = 0; round < 300; ++round) {
    ASSERT_NO_FATAL_FAILURE(endMidWork(round, [&](int ready) {
      for (bool told = false;;) {
        varelune::base::PendingFile file;
        if (!file.create(output, round % 2 == 0 ? "" : ".wv")) _exit(3);
        sayUnderWay(ready, told);
      }
    }));
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "round " << round;
  }
}

}  // namespace
