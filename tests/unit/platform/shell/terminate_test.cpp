/*
 * Checks terminateProgram, which ends the process at once with the given exit code after flushing
 * output, and a test mode in which it throws ProgramTerminated instead. The real ending is checked
 * in a child run of this binary limited to the disabled helper.
 */
#include "platform/shell/terminate.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace varelune;

namespace {

constexpr const char *kHelper = "VARELUNE_TERMINATE_HELPER";

struct SaysWhenDestroyed {
  ~SaysWhenDestroyed() { std::printf("destructor ran"); }
};

// Run by the test below in a process of its own (disabled: not a case).
TEST(TerminateHelper, DISABLED_EndsAtOnce) {
  if (qEnvironmentVariableIsEmpty(kHelper)) GTEST_SKIP() << "helper of another test";
  // A static's destructor runs at a normal exit; its text missing from the output proves that the
  // exit skipped it.
  static SaysWhenDestroyed guard;
  std::printf("written before the end");  // buffered: stdout is a pipe
  terminateProgram(3);
}

TEST(Terminate, FlushesThenEndsWithoutUnwinding) {
  qputenv(kHelper, "1");
  const testing_support::ProcessOutput out =
      testing_support::run(testing_support::testBinary(QStringLiteral("platform_shell_test")),
                           {QStringLiteral("--gtest_also_run_disabled_tests"),
                            QStringLiteral("--gtest_filter=TerminateHelper.DISABLED_EndsAtOnce")});
  qunsetenv(kHelper);
  EXPECT_EQ(out.exitCode, 3);
  EXPECT_TRUE(out.out.contains("written before the end"));
  EXPECT_FALSE(out.out.contains("destructor ran"));
  // The helper ends the process from inside the test body, so gtest never prints its summary.
  EXPECT_FALSE(out.out.contains("PASSED"));  // the test never returned
}

TEST(Terminate, TestsCanCatchTheEnd) {
  // From here on terminateProgram throws, so the catch below receives the code instead of the
  // process ending.
  throwTerminateForTests();
  try {
    terminateProgram(5);
    ADD_FAILURE() << "returned";
  } catch (const ProgramTerminated &ended) {
    EXPECT_EQ(ended.exitCode, 5);
  }
  setTerminateHandler({});
}

}  // namespace
