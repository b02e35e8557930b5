// A handler the program had before the exit table was made: it still gets
// every signal. A handler of another kind may end the program without a
// return (_exit), so the table runs before it; when it lets the program
// live on, the writers of the moment fail over their older files and new
// ones start. Another copy of the table (a library's) gets the signal
// first, and ours runs only once the program is sure to end.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/base/exitcleanup.h"
#include "platform/base/pendingfile.h"
#include "tests/support/fixtures.h"

namespace {

// What the child tells the test on a pipe, one byte each: the earlier
// handler ran ('e'); after the first signal the temporary was still there
// ('h') or gone ('x'); once it lives on, the first writer committed ('c')
// or not ('n').
int gReport = -1;

void tell(char byte) {
  if (write(gReport, &byte, 1) != 1) _exit(5);
}

constexpr int kExited = 12;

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
void exitsAtOnce(int) {
  tell('e');
  _exit(kExited);
}

enum class Earlier {
  Returns,
  ReturnsWithInfo,
  ReturnsOnce,
  EndsTheProgram,
  ExitsAtOnce,
  // Another copy of the table, as it looks to ours, that lets the program live on.
  TableCopyReturns,
};
enum class End { LivesOn, BySignal, ByExit };

struct ChainCase {
  const char *name;
  int signal;
  Earlier earlier;
  bool abortItself;  // the program calls abort() for the signal, else raise()
  const char *told;  // what the child tells, in order
  End end;
};

void PrintTo(const ChainCase &c, std::ostream *out) {
  *out << c.name;
}

constexpr int kLivedOn = 10;
constexpr int kNotFresh = 11;

// A child whose test program made the table before it tests nothing.
void exitUnlessFresh(int signal) {
  struct sigaction before {};
  sigaction(signal, nullptr, &before);
  if (before.sa_handler != SIG_DFL) _exit(kNotFresh);
}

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
    case Earlier::ExitsAtOnce:
      action.sa_handler = exitsAtOnce;
      break;
    case Earlier::TableCopyReturns:
      action.sa_sigaction = returnsWithInfo;
      action.sa_flags = SA_SIGINFO | SA_NOCLDSTOP | SA_NOCLDWAIT;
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
// two signals, and when it is still alive a commit, or a new writer where
// the first one's temporary went.
[[noreturn]] void runChild(const ChainCase &c, const std::string &output) {
  exitUnlessFresh(c.signal);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  installEarlier(c);
  // A writer that waits for ever ends the child by SIGALRM.
  alarm(120);
  varelune::base::PendingFile file;
  if (!file.create(output) || !file.write("new", 3)) _exit(3);
  sendSignal(c);
  tell(access(file.path().c_str(), F_OK) == 0 ? 'h' : 'x');
  sendSignal(c);
  if (file.write("er", 2) && file.commit()) {
    tell('c');
    _exit(kLivedOn);
  }
  tell('n');
  varelune::base::PendingFile again;
  if (!again.create(output) || !again.write("newer", 5) || !again.commit()) _exit(4);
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

TEST_P(ExitChain, NoEndLeavesATemporaryOrLosesTheOlderFile) {
  const ChainCase &c = GetParam();
  QTemporaryDir dir;
  const QString final = dir.filePath(QStringLiteral("song.Mp3"));
  ASSERT_TRUE(testing_support::writeFile(final, "older"));
  const auto [told, status] = runInChild([&] { runChild(c, final.toStdString()); });
  ASSERT_NE(status, -1);
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == kNotFresh)
      << "the test program made the table before the child";
  EXPECT_EQ(told, c.told);
  switch (c.end) {
    case End::LivesOn:
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), kLivedOn);
      EXPECT_EQ(testing_support::readFile(final), QByteArray("newer"));
      break;
    case End::BySignal:
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), c.signal);
      EXPECT_EQ(testing_support::readFile(final), QByteArray("older"));
      break;
    case End::ByExit:
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), kExited);
      EXPECT_EQ(testing_support::readFile(final), QByteArray("older"));
      break;
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("song.Mp3")});
}

const ChainCase kCases[] = {
    {"TermToAHandlerThatReturns", SIGTERM, Earlier::Returns, false, "exen", End::LivesOn},
    {"HangupToAHandlerWithInfoThatReturns", SIGHUP, Earlier::ReturnsWithInfo, false, "exen",
     End::LivesOn},
    {"InterruptToAOneShotHandler", SIGINT, Earlier::ReturnsOnce, false, "ex", End::BySignal},
    {"TermToAHandlerThatEndsTheProgram", SIGTERM, Earlier::EndsTheProgram, false, "e",
     End::BySignal},
    {"TermToAHandlerThatExitsAtOnce", SIGTERM, Earlier::ExitsAtOnce, false, "e", End::ByExit},
    {"AbortToAHandlerThatReturns", SIGABRT, Earlier::Returns, true, "e", End::BySignal},
    {"AbortToAHandlerThatEndsTheProgram", SIGABRT, Earlier::EndsTheProgram, true, "e",
     End::BySignal},
    {"RaisedAbortToAHandlerThatReturns", SIGABRT, Earlier::Returns, false, "exen", End::LivesOn},
    {"TermToATableCopyThatReturns", SIGTERM, Earlier::TableCopyReturns, false, "ehec",
     End::LivesOn},
    {"AbortToATableCopyThatReturns", SIGABRT, Earlier::TableCopyReturns, true, "e", End::BySignal},
    {"RaisedAbortToATableCopyThatReturns", SIGABRT, Earlier::TableCopyReturns, false, "exen",
     End::LivesOn},
};

INSTANTIATE_TEST_SUITE_P(Handlers, ExitChain, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Another table of our kind (a library holds its own copy) put over ours
// while ours runs, as a thread that goes on making a file does at that
// moment: it still gets the signal, calls ours as the one under it, and its
// table runs before the program ends.
struct sigaction gUnderLater;
int gLaterSignal = SIGTERM;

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
  sigaction(gLaterSignal, &action, &gUnderLater);
}

// A child of runInChild that said `told`, ended by `signal` and left the
// older file at `final` alone in its folder.
void expectEndedBySignal(const ChildEnd &end, const char *told, int signal, const QString &final) {
  ASSERT_NE(end.status, -1);
  ASSERT_FALSE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == kNotFresh)
      << "the test program made the table before the child";
  EXPECT_EQ(end.told, told);
  ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
  EXPECT_EQ(WTERMSIG(end.status), signal);
  EXPECT_EQ(testing_support::readFile(final), QByteArray("older"));
  const QFileInfo older(final);
  EXPECT_EQ(older.dir().entryList(QDir::Files | QDir::Hidden), QStringList{older.fileName()});
}

TEST(ExitTables, ATableMadeWhileOursRunsStillRunsItsOwn) {
  QTemporaryDir dir;
  const QString final = dir.filePath(QStringLiteral("song.Wma"));
  ASSERT_TRUE(testing_support::writeFile(final, "older"));
  const auto [told, status] = runInChild([&] {
    exitUnlessFresh(SIGTERM);
    varelune::base::PendingFile file;
    if (!file.create(final.toStdString()) || !file.write("new", 3)) _exit(3);
    // Run by our table: the other one is made just then.
    varelune::base::addExitCleanup(installLaterTable);
    raise(SIGTERM);
  });
  expectEndedBySignal({told, status}, "l", SIGTERM, final);
}

// A signal that a handler of another kind let the program live through
// leaves the table as it was before it: a later end that a table made in
// the meantime is put over ours during still reaches that table, and the
// writer started in between leaves nothing.
TEST(ExitTables, AnEndAfterASignalLivedThroughIsAnEndLikeTheFirst) {
  QTemporaryDir dir;
  const QString final = dir.filePath(QStringLiteral("song.Ogg"));
  ASSERT_TRUE(testing_support::writeFile(final, "older"));
  const auto [told, status] = runInChild([&] {
    exitUnlessFresh(SIGTERM);
    signal(SIGINT, SIG_DFL);  // as a program started in the foreground has it
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    installEarlier({"", SIGTERM, Earlier::Returns, false, "", End::LivesOn});
    alarm(120);
    varelune::base::PendingFile first;
    if (!first.create(final.toStdString()) || !first.write("new", 3)) _exit(3);
    raise(SIGTERM);  // told 'e'; the program lives on
    varelune::base::PendingFile second;
    if (!second.create(final.toStdString()) || !second.write("newer", 5)) _exit(4);
    gLaterSignal = SIGINT;
    varelune::base::addExitCleanup(installLaterTable);
    raise(SIGINT);  // told 'l' by the later table, then the end
  });
  expectEndedBySignal({told, status}, "el", SIGINT, final);
}

}  // namespace
