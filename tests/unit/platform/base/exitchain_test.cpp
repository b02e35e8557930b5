// A handler the program had before the exit table was made: it still gets
// every signal. When it lets the program live on, the writers go on with
// their temporaries and the table stays ready for the next signal; when it
// ends the program, or the program aborts itself, the table runs.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include <QDir>
#include <QTemporaryDir>

#include "platform/base/exitcleanup.h"
#include "platform/base/pendingfile.h"
#include "tests/support/fixtures.h"

namespace {

// What the child tells the test on a pipe, one byte each: the earlier
// handler ran ('e'); after the first signal the temporary was still there
// ('h') or gone ('x').
int gReport = -1;

void tell(char byte) {
  if (write(gReport, &byte, 1) != 1) _exit(5);
}

void returns(int) {
  tell('e');
}
void returnsWithInfo(int signal, siginfo_t *info, void *) {
  tell(info && info->si_signo == signal ? 'e' : '?');
}
// As a crash reporter or a second table of our kind ends a program.
void endsTheProgram(int signal) {
  tell('e');
  ::signal(signal, SIG_DFL);
  raise(signal);
}

enum class Earlier { Returns, ReturnsWithInfo, ReturnsOnce, EndsTheProgram };

struct ChainCase {
  const char *name;
  int signal;
  Earlier earlier;
  bool abortItself;  // the program calls abort() for the signal
  const char *told;  // what the child tells, in order
  bool livesOn;      // else the signal ends it
};

void PrintTo(const ChainCase &c, std::ostream *out) {
  *out << c.name;
}

constexpr int kLivedOn = 10;
constexpr int kNotFresh = 11;

void installEarlier(const ChainCase &c) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  switch (c.earlier) {
    case Earlier::Returns:
      action.sa_handler = returns;
      break;
    case Earlier::ReturnsWithInfo:
      action.sa_sigaction = returnsWithInfo;
      action.sa_flags = SA_SIGINFO;
      break;
    case Earlier::ReturnsOnce:
      action.sa_handler = returns;
      action.sa_flags = SA_RESETHAND;
      break;
    case Earlier::EndsTheProgram:
      action.sa_handler = endsTheProgram;
      break;
  }
  sigaction(c.signal, &action, nullptr);
}

void sendSignal(const ChainCase &c) {
  if (c.abortItself)
    abort();
  else
    raise(c.signal);
}

// The program: its own handler first, then a writer over an older file;
// two signals, and a commit when it is still alive.
[[noreturn]] void runChild(const ChainCase &c, const std::string &output) {
  struct sigaction before {};
  sigaction(c.signal, nullptr, &before);
  if (before.sa_handler != SIG_DFL) _exit(kNotFresh);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  installEarlier(c);
  varelune::base::PendingFile file;
  if (!file.create(output) || !file.write("new", 3)) _exit(3);
  sendSignal(c);
  tell(access(file.path().c_str(), F_OK) == 0 ? 'h' : 'x');
  sendSignal(c);
  if (!file.write("er", 2) || !file.commit()) _exit(4);
  _exit(kLivedOn);
}

// What a child said on the pipe and how it ended; `program` never returns.
struct ChildEnd {
  std::string told;
  int status = 0;
};

ChildEnd runInChild(const std::function<void()> &program) {
  ChildEnd end;
  int report[2];
  if (pipe(report) != 0) return end;
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    gReport = report[1];
    program();
    _exit(kLivedOn);
  }
  close(report[1]);
  char byte = 0;
  while (read(report[0], &byte, 1) == 1) end.told += byte;
  close(report[0]);
  if (waitpid(child, &end.status, 0) != child) end.status = -1;
  return end;
}

class ExitChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ExitChain, TheTableRunsOnlyWhenTheSignalEndsTheProgram) {
  const ChainCase &c = GetParam();
  QTemporaryDir dir;
  const QString final = dir.filePath(QStringLiteral("song.Mp3"));
  ASSERT_TRUE(testing_support::writeFile(final, "older"));
  const auto [told, status] = runInChild([&] { runChild(c, final.toStdString()); });
  ASSERT_NE(status, -1);
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == kNotFresh)
      << "the test program made the table before the child";
  EXPECT_EQ(told, c.told);
  if (c.livesOn) {
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), kLivedOn);
    EXPECT_EQ(testing_support::readFile(final), QByteArray("newer"));
  } else {
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(testing_support::readFile(final), QByteArray("older"));
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("song.Mp3")});
}

const ChainCase kCases[] = {
    {"TermToAHandlerThatReturns", SIGTERM, Earlier::Returns, false, "ehe", true},
    {"HangupToAHandlerWithInfoThatReturns", SIGHUP, Earlier::ReturnsWithInfo, false, "ehe", true},
    {"InterruptToAOneShotHandler", SIGINT, Earlier::ReturnsOnce, false, "eh", false},
    {"TermToAHandlerThatEndsTheProgram", SIGTERM, Earlier::EndsTheProgram, false, "e", false},
    {"AbortToAHandlerThatReturns", SIGABRT, Earlier::Returns, true, "e", false},
    {"AbortToAHandlerThatEndsTheProgram", SIGABRT, Earlier::EndsTheProgram, true, "e", false},
};

INSTANTIATE_TEST_SUITE_P(Handlers, ExitChain, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Another table of our kind (a library holds its own copy) put over ours
// while ours runs, as a thread that goes on making a file does at that
// moment: it still gets the signal, calls ours as the one under it, and its
// table runs before the program ends.
struct sigaction gUnderLater;

void laterTable(int signal, siginfo_t *info, void *context) {
  gUnderLater.sa_sigaction(signal, info, context);
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  // Its table runs only when the signal ends the program on return.
  tell(now.sa_handler == SIG_DFL ? 'l' : '?');
}

void installLaterTable() {
  struct sigaction action {};
  action.sa_sigaction = laterTable;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, &gUnderLater);
}

TEST(ExitTables, ATableMadeWhileOursRunsStillRunsItsOwn) {
  QTemporaryDir dir;
  const QString final = dir.filePath(QStringLiteral("song.Wma"));
  ASSERT_TRUE(testing_support::writeFile(final, "older"));
  const auto [told, status] = runInChild([&] {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    if (before.sa_handler != SIG_DFL) _exit(kNotFresh);
    varelune::base::PendingFile file;
    if (!file.create(final.toStdString()) || !file.write("new", 3)) _exit(3);
    // Run by our table: the other one is made just then.
    varelune::base::addExitCleanup(installLaterTable);
    raise(SIGTERM);
  });
  ASSERT_NE(status, -1);
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == kNotFresh)
      << "the test program made the table before the child";
  EXPECT_EQ(told, "l");
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(testing_support::readFile(final), QByteArray("older"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("song.Wma")});
}

}  // namespace
