/*
 * Checks spawnProcess, runAndWait and ChildProcess against the program that recorder() names. That
 * program writes its input, open descriptors and working folder to files named by environment
 * variables, logs its runs, and can exit with a chosen code or sleep. The tests cover piped input
 * and output, which descriptors reach the child, exit and signal statuses, programs that cannot
 * start, the signals a child inherits, and reaping when a ChildProcess is dropped or moved.
 */
#include "platform/shell/process.h"
#include "platform/shell/programfolder.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"
#include "tests/support/recorderfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace varelune;
using namespace testing_support;

namespace {

using ProcessTest = RecorderTest;

TEST_F(ProcessTest, InputPipeCarriesEveryByte) {
  const QString input = dir.filePath(QStringLiteral("stdin"));
  qputenv(kArgRecorderStdin, QFile::encodeName(input));
  QByteArray data(1 << 20, '\0');
  // The byte values change with position and run through all 256, so a lost or doubled chunk shows
  // in the comparison. At 1 MiB, the data is far more than one pipe buffer holds, so the write
  // only completes while the child keeps reading.
  for (qsizetype i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);

  SpawnOptions options;
  options.input = SpawnOptions::Input::Pipe;
  ChildProcess child = spawnProcess(recorder(), options);
  ASSERT_TRUE(child.valid());
  ASSERT_GE(child.inputFd(), 0);
  EXPECT_TRUE(child.writeInput(data.constData(), static_cast<size_t>(data.size())));
  const ExitStatus status = child.waitForExit();
  EXPECT_TRUE(status.succeeded());
  // After waitForExit the input end is closed, which is why the child saw end of file and exited.
  EXPECT_EQ(child.inputFd(), -1);
  EXPECT_EQ(readFile(input), data);
}

TEST_F(ProcessTest, InputIsEmptyWithoutPipe) {
  const QString input = dir.filePath(QStringLiteral("stdin"));
  qputenv(kArgRecorderStdin, QFile::encodeName(input));
  // Without a pipe the child still gets a standard input, and it reads as empty.
  EXPECT_TRUE(runAndWait(recorder()).succeeded());
  EXPECT_TRUE(QFile::exists(input));
  EXPECT_TRUE(readFile(input).isEmpty());
}

TEST_F(ProcessTest, WritingToAProgramThatEndedFailsWithoutKillingUs) {
  SpawnOptions options;
  options.input = SpawnOptions::Input::Pipe;
  ChildProcess child = spawnProcess(recorder(), options);  // never reads its input
  ASSERT_TRUE(child.valid());
  while (!child.pollExit()) usleep(1000);
  const QByteArray data(1 << 20, 'x');
  EXPECT_FALSE(child.writeInput(data.constData(), static_cast<size_t>(data.size())));
  EXPECT_TRUE(child.waitForExit().succeeded());
}

TEST_F(ProcessTest, NoDescriptorOfOursReachesTheChild) {
  // Descriptors opened the careless way, without close-on-exec.
  const int loose = ::open("/dev/null", O_RDONLY);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const QString fds = dir.filePath(QStringLiteral("fds"));
  qputenv(kArgRecorderFds, QFile::encodeName(fds));

  SpawnOptions options;
  options.input = SpawnOptions::Input::Pipe;
  ChildProcess child = spawnProcess(recorder(), options);
  ASSERT_TRUE(child.valid());
  EXPECT_TRUE(child.waitForExit().succeeded());
  // The recorder lists its open descriptors. Only 0, 1 and 2 may appear, so spawnProcess has to
  // keep both the loose descriptors and its own pipe ends away from the child.
  EXPECT_EQ(readFile(fds), QByteArray("0\n1\n2\n"));
  ::close(loose);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

TEST_F(ProcessTest, ExitStatusIsReported) {
  const struct {
    const char *exit;
    int code;
  } rows[] = {{"0", 0}, {"1", 1}, {"7", 7}, {"255", 255}};
  for (const auto &row : rows) {
    qputenv(kArgRecorderExit, row.exit);
    const ExitStatus status = runAndWait(recorder());
    EXPECT_EQ(status.kind, ExitStatus::Kind::Exited) << row.exit;
    EXPECT_EQ(status.code, row.code) << row.exit;
    EXPECT_EQ(status.succeeded(), row.code == 0) << row.exit;
  }
}

TEST_F(ProcessTest, ADeathBySignalIsNotASuccess) {
  // The shell sends SIGTERM to itself, so it ends by that signal and code holds the signal number
  // instead of an exit code.
  const ExitStatus status = runAndWait(CommandLine(QStringLiteral("/bin/sh"))
                                           .word(QStringLiteral("-c"))
                                           .word(QStringLiteral("kill -TERM $$")));
  EXPECT_EQ(status.kind, ExitStatus::Kind::Signalled);
  EXPECT_EQ(status.code, SIGTERM);
  EXPECT_FALSE(status.succeeded());
}

TEST_F(ProcessTest, ProgramsThatCannotStartFailAtOnce) {
  QFile plain(dir.filePath(QStringLiteral("not-executable")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write("#!/bin/sh\n");
  plain.close();
  // A missing file, a file without the execute bit, and a folder each have to fail inside
  // spawnProcess with a message, instead of giving a child that then exits.
  const QString rows[] = {dir.filePath(QStringLiteral("missing")), plain.fileName(), dir.path()};
  for (const QString &program : rows) {
    ExitStatus failure;
    ChildProcess child = spawnProcess(CommandLine(program), {}, &failure);
    EXPECT_FALSE(child.valid()) << program.toStdString();
    EXPECT_FALSE(failure.started());
    EXPECT_FALSE(failure.message.empty());
    const ExitStatus status = runAndWait(CommandLine(program));
    EXPECT_EQ(status.kind, ExitStatus::Kind::NotStarted) << program.toStdString();
    EXPECT_FALSE(status.succeeded());
  }
  // An empty command line is not started either.
  EXPECT_FALSE(runAndWait(CommandLine()).started());
}

TEST_F(ProcessTest, ChildStartsWithDefaultSignalsThoughWeIgnoreBrokenPipes) {
  // An ignored signal stays ignored across exec, so spawnProcess must set SIGPIPE back to its
  // default in the child.
  ignoreBrokenPipes();
  const QString out = dir.filePath(QStringLiteral("status"));
  const ExitStatus status =
      runAndWait(CommandLine(QStringLiteral("/bin/sh"))
                     .word(QStringLiteral("-c"))
                     .word(QStringLiteral("grep SigIgn /proc/$$/status > \"$0\""))
                     .word(out));
  ASSERT_TRUE(status.succeeded());
  const QByteArray line = readFile(out).trimmed();
  bool ok = false;
  // SigIgn is a hex mask in which bit n−1 stands for signal n.
  const qulonglong ignored = line.mid(line.indexOf('\t') + 1).toULongLong(&ok, 16);
  ASSERT_TRUE(ok) << line.constData();
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u);
}

TEST_F(ProcessTest, WorkingFolderIsTheCallersUnlessNamed) {
  const QString cwd = dir.filePath(QStringLiteral("cwd"));
  qputenv(kArgRecorderCwd, QFile::encodeName(cwd));
  ASSERT_TRUE(runAndWait(recorder()).succeeded());
  EXPECT_EQ(QString::fromUtf8(readFile(cwd)), QDir::currentPath());

  SpawnOptions options;
  options.workingFolder = dir.path();
  ASSERT_TRUE(runAndWait(recorder(), options).succeeded());
  // The expected value is compared in canonical form, since the child reports its resolved folder.
  EXPECT_EQ(QString::fromUtf8(readFile(cwd)), QDir(dir.path()).canonicalPath());
}

// Reads until end of file, or until a read fails with an error other than EINTR. End of file
// arrives only once every write end, including the child's, is closed.
QByteArray readToEnd(int fd) {
  QByteArray all;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return all;
    all.append(buffer, got);
  }
}

TEST_F(ProcessTest, OutputPipeCarriesWhatTheProgramWrites) {
  SpawnOptions options;
  options.input = SpawnOptions::Input::Pipe;
  options.output = SpawnOptions::Output::Pipe;
  ChildProcess child = spawnProcess(std::vector<std::string>{"/bin/cat"}, options);
  ASSERT_TRUE(child.valid());
  ASSERT_GE(child.outputFd(), 0);
  const QByteArray data("through the pipe and back\n");
  ASSERT_TRUE(child.writeInput(data.constData(), static_cast<size_t>(data.size())));
  // Closing the input lets cat see end of file and exit, which closes its output so that readToEnd
  // returns.
  child.closeInput();
  EXPECT_EQ(readToEnd(child.outputFd()), data);
  EXPECT_TRUE(child.waitForExit().succeeded());

  // Without the choice there is no pipe, and stderr cannot be one.
  ChildProcess plain = spawnProcess(std::vector<std::string>{"/bin/true"});
  ASSERT_TRUE(plain.valid());
  EXPECT_EQ(plain.outputFd(), -1);
  // Asking for stderr as a pipe makes the spawn fail with a message.
  options.errors = SpawnOptions::Output::Pipe;
  ExitStatus failure;
  EXPECT_FALSE(spawnProcess(std::vector<std::string>{"/bin/true"}, options, &failure).valid());
  EXPECT_FALSE(failure.message.empty());
}

TEST_F(ProcessTest, OutputPipeLeavesOnlyTheStandardDescriptors) {
  const QString fds = dir.filePath(QStringLiteral("fds"));
  qputenv(kArgRecorderFds, QFile::encodeName(fds));
  SpawnOptions options;
  options.input = SpawnOptions::Input::Pipe;
  options.output = SpawnOptions::Output::Pipe;
  // The argv() form must also keep both pipes' other ends away from the child.
  ChildProcess child = spawnProcess(recorder().argv(), options);
  ASSERT_TRUE(child.valid());
  EXPECT_TRUE(child.waitForExit().succeeded());
  EXPECT_EQ(readFile(fds), QByteArray("0\n1\n2\n"));
}

TEST_F(ProcessTest, AChildWhoseOutputIsNotReadEndsWhenDropped) {
  SpawnOptions options;
  options.output = SpawnOptions::Output::Pipe;
  pid_t pid = -1;
  {
    // yes writes without end. Dropping the ChildProcess must still end the child and reap it.
    ChildProcess child = spawnProcess(std::vector<std::string>{"/usr/bin/yes"}, options);
    ASSERT_TRUE(child.valid());
    pid = child.pid();
  }  // must not hang on a full pipe
  // -1 from waitpid shows the child was already reaped when the object went away.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
}

TEST_F(ProcessTest, AnEmptyArgumentVectorStartsNothing) {
  // Both an empty vector and a vector holding one empty name are refused.
  for (const std::vector<std::string> &argv : {std::vector<std::string>{}, {""}}) {
    ExitStatus failure;
    EXPECT_FALSE(spawnProcess(argv, {}, &failure).valid());
    EXPECT_FALSE(failure.started());
    EXPECT_FALSE(failure.message.empty());
  }
}

TEST_F(ProcessTest, AChildLeftAloneIsReaped) {
  // The child sleeps for 50 ms, so it may still be running when the objects go out of scope, and
  // one of them must wait for it.
  qputenv(kArgRecorderSleepMs, "50");
  pid_t pid = -1;
  {
    ChildProcess child = spawnProcess(recorder());
    ASSERT_TRUE(child.valid());
    pid = child.pid();
    // After the move only moved owns the child; the moved-from object is invalid and does not reap
    // it.
    ChildProcess moved = std::move(child);
    EXPECT_FALSE(child.valid());
    EXPECT_EQ(moved.pid(), pid);
  }
  // ECHILD confirms that the pid was reaped exactly once and not left as a zombie.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(readRecordedRuns(record).size(), 1);
}

}  // namespace
