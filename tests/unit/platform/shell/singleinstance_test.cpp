/*
 * Checks SingleInstanceGuard, which claims a per-user name in the form of a Unix socket file and
 * reports whether another live holder already has it. In-process guards cover the normal cases: a
 * second guard only looks, a socket file with no listener is taken over, and a plain file of that
 * name is left untouched. The cross-process case reruns this same test binary with a filter that
 * selects the disabled helper. It passes the socket path and a ready-file path through the
 * environment and kills the helper with SIGKILL to imitate a crash.
 */
#include "platform/shell/singleinstance.h"
#include "platform/shell/process.h"
#include "tests/support/paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace varelune;

namespace {

// The helper reads the socket path from this variable, and from the next one the path of the file
// it writes once it holds the guard.
constexpr const char *kHelperName = "VARELUNE_GUARD_HELPER";
constexpr const char *kHelperReady = "VARELUNE_GUARD_READY";

// Run by the test below in a process of its own: holds the guard until it
// is killed, like an instance that crashes (disabled: not a case).
TEST(SingleInstanceHelper, DISABLED_HoldGuard) {
  // Without the variable, as when any run that includes disabled tests picks this case up, the
  // helper skips instead of holding a guard for 30 seconds.
  if (qEnvironmentVariableIsEmpty(kHelperName)) GTEST_SKIP() << "helper of another test";
  SingleInstanceGuard guard(qEnvironmentVariable(kHelperName));
  QFile ready(qEnvironmentVariable(kHelperReady));
  ready.open(QIODevice::WriteOnly);
  // The parent reads this word to learn that the guard was really taken before it probes, so the
  // probe never races the helper's startup.
  ready.write(guard.holdsName() ? "held" : "not held");
  ready.close();
  // Keeps the guard alive; the parent ends the process with SIGKILL long before this returns, so
  // the guard's destructor never runs.
  QThread::sleep(30);
}

// The limit only catches a hang: a loaded machine starts the helper slowly.
bool waitForFile(const QString &path) {
  // Polls every 10 ms up to 6000 times, about 60 seconds in all.
  for (int i = 0; i < 6000 && !QFile::exists(path); ++i) QThread::msleep(10);
  // The helper creates the file before writing into it, so a short pause gives the write time to
  // land before the file is read.
  QThread::msleep(20);
  return QFile::exists(path);
}

TEST(SingleInstance, TheSecondGuardSeesTheFirstUntilItIsGone) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("instance.socket"));
  auto first = std::make_unique<SingleInstanceGuard>(name);
  EXPECT_FALSE(first->anotherInstanceRunning());
  EXPECT_TRUE(first->holdsName());
  struct stat socketFile;
  ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &socketFile), 0);
  EXPECT_TRUE(S_ISSOCK(socketFile.st_mode));
  // The group and other permission bits must all be clear.
  EXPECT_EQ(socketFile.st_mode & 077, 0u);  // nobody else may reach it
  {
    SingleInstanceGuard second(name);
    EXPECT_TRUE(second.anotherInstanceRunning());
    EXPECT_FALSE(second.holdsName());
  }
  // Destroying the second guard neither removed nor closed the first one's socket.
  EXPECT_TRUE(first->holdsName());  // a second look leaves the first alone
  // Destroying the holder frees the name, so the next guard finds nobody and takes it.
  first.reset();
  SingleInstanceGuard third(name);
  EXPECT_FALSE(third.anotherInstanceRunning());
  EXPECT_TRUE(third.holdsName());
}

TEST(SingleInstance, ASocketLeftBehindIsTakenOver) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("instance.socket"));
  // A bound socket whose owner is gone: the file stays, nobody listens.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(name);
  // sun_path was zeroed by the value-initialisation above, so copying the path without its
  // terminator still leaves it terminated.
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(QFile::exists(name));

  // A connection to this file finds no listener, so the guard treats it as left behind and claims
  // the name.
  SingleInstanceGuard guard(name);
  EXPECT_FALSE(guard.anotherInstanceRunning());
  EXPECT_TRUE(guard.holdsName());
}

TEST(SingleInstance, AFileOfTheNameThatIsNoSocketIsLeftAlone) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("instance.socket"));
  {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
  }
  SingleInstanceGuard guard(name);
  EXPECT_FALSE(guard.anotherInstanceRunning());
  // Neither running nor held: the guard does not remove a file that is no socket, as the unchanged
  // contents below show.
  EXPECT_FALSE(guard.holdsName());
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("kept"));
}

TEST(SingleInstance, AnotherProcessIsSeenAndItsCrashFreesTheName) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("instance.socket"));
  const QString ready = dir.filePath(QStringLiteral("ready"));
  // Set before the spawn so the child inherits them, and removed right after so later tests in
  // this process don't see them.
  qputenv(kHelperName, QFile::encodeName(name));
  qputenv(kHelperReady, QFile::encodeName(ready));
  ChildProcess helper = spawnProcess(
      CommandLine(testing_support::testBinary(QStringLiteral("platform_shell_test")))
          .word(QStringLiteral("--gtest_also_run_disabled_tests"))
          .word(QStringLiteral("--gtest_filter=SingleInstanceHelper.DISABLED_HoldGuard")));
  qunsetenv(kHelperName);
  qunsetenv(kHelperReady);
  ASSERT_TRUE(helper.valid());
  ASSERT_TRUE(waitForFile(ready));
  {
    QFile file(ready);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Anything other than "held" means the helper never got the name, which would make the checks
    // below meaningless.
    ASSERT_EQ(file.readAll(), QByteArray("held"));
  }
  {
    SingleInstanceGuard second(name);
    EXPECT_TRUE(second.anotherInstanceRunning());
  }
  ::kill(helper.pid(), SIGKILL);
  EXPECT_EQ(helper.waitForExit().kind, ExitStatus::Kind::Signalled);
  // SIGKILL gave the helper no chance to remove its socket file, so the takeover below must cope
  // with a stale file from a real process.
  EXPECT_TRUE(QFile::exists(name));  // the crash left its socket

  SingleInstanceGuard after(name);
  EXPECT_FALSE(after.anotherInstanceRunning());
  EXPECT_TRUE(after.holdsName());
}

TEST(SingleInstance, TheDefaultNameIsPerUser) {
  const QString name = SingleInstanceGuard::defaultName();
  // The uid in the name keeps users apart; the leading slash makes it an absolute path.
  EXPECT_TRUE(name.contains(QString::number(::getuid()))) << name.toStdString();
  EXPECT_TRUE(name.startsWith(QLatin1Char('/')));
}

}  // namespace
