#pragma once

#include <gtest/gtest.h>

namespace testing_support {

// The exit code that ctest reads as a skip (SKIP_RETURN_CODE of every test).
inline constexpr int kSkippedExitCode = 77;

// Runs the cases: a failure fails the program; otherwise a skipped case
// makes the whole program a skip, so that ctest does not count it as passed.
inline int runAllTests() {
  if (RUN_ALL_TESTS() != 0) return 1;
  return ::testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkippedExitCode : 0;
}

}  // namespace testing_support
