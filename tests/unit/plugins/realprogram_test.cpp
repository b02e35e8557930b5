#include "plugins/common/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using varelune::plugins::RealProgram;

namespace {

// Started without a standard error (a launcher that closed it), the capture
// of the real program's reports takes that number itself: it must still
// reach the program, or a failure it reports would pass as success.
TEST(RealProgramReports, AReportReachesUsWhenWeHaveNoStandardError) {
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
  ASSERT_GE(saved, 0);
  close(STDERR_FILENO);
  int status = -1;
  {
    RealProgram real("test", "/bin/sh", {"-c", "echo 'write failed' >&2"});
    real.failOnReportedErrors();
    if (real.start()) status = real.wait();
  }
  dup2(saved, STDERR_FILENO);
  close(saved);
  EXPECT_EQ(status, 1);
}

// The same for an output given with the number it will have.
TEST(RealProgramReports, AnOutputWithItsOwnNumberStaysOpen) {
  const int saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 10);
  ASSERT_GE(saved, 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The pipe's write end is moved to number 1, close-on-exec as ours are.
  ASSERT_EQ(dup3(ends[1], STDOUT_FILENO, O_CLOEXEC), STDOUT_FILENO);
  close(ends[1]);
  int status = -1;
  {
    RealProgram real("test", "/bin/sh", {"-c", "echo made"});
    real.setOutput(STDOUT_FILENO);
    if (real.start()) status = real.wait();
  }
  dup2(saved, STDOUT_FILENO);
  close(saved);
  char got[16] = {};
  const ssize_t read = ::read(ends[0], got, sizeof got - 1);
  close(ends[0]);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(got, read > 0 ? size_t(read) : 0), "made\n");
}

}  // namespace
