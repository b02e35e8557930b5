/*
 * Checks that sanitizer reports make a run fail. Each disabled SanitizerFault case commits one
 * fault, and each SanitizerReports case reruns this binary on one of them, expecting a nonzero
 * exit code and the report's phrase on standard error.
 */
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Each fault runs in a child process (disabled here: the faults are not cases).
// Out of line, so that no compile-time size check sees the block first.
[[gnu::noinline]] char *allocate(std::size_t size) {
  return static_cast<char *>(std::malloc(size));
}

TEST(SanitizerFault, DISABLED_SignedOverflow) {
  // volatile keeps the compiler from folding INT_MAX + 1 at compile time, so the overflow happens
  // at run time.
  volatile int big = INT_MAX;
  const int past = big + 1;
  std::printf("%d\n", past);
}

TEST(SanitizerFault, DISABLED_WriteBehindTheBlock) {
  char *block = allocate(16);
  // A volatile index hides the out-of-range write from compile-time checks, leaving it to the
  // run-time check.
  volatile int past = 16;
  block[past] = 1;
  std::free(block);
}

[[gnu::noinline]] void *allocate() {
  return std::malloc(64);
}

TEST(SanitizerFault, DISABLED_LostBlock) {
  void *volatile lost = allocate(64);
  // Dropping the only pointer leaves the block unreachable, so the leak check at exit reports it.
  lost = nullptr;
  (void)lost;
}

struct FaultCase {
  const char *name;
  const char *report;
};

class SanitizerReports : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SanitizerReports, FailTheProcess) {
  const testing_support::ProcessOutput out = testing_support::run(
      testing_support::testBinary(QStringLiteral("sanitizer_reports_test")),
      {QStringLiteral("--gtest_also_run_disabled_tests"),
       QStringLiteral("--gtest_filter=SanitizerFault.DISABLED_") + QLatin1String(GetParam().name)});
  // A report alone is not enough: it must also change the exit code.
  EXPECT_NE(out.exitCode, 0) << out.err.toStdString();
  EXPECT_TRUE(out.err.contains(GetParam().report)) << out.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, SanitizerReports,
                         ::testing::Values(FaultCase{"SignedOverflow",
                                                     "runtime error: signed integer overflow"},
                                           FaultCase{"WriteBehindTheBlock", "heap-buffer-overflow"},
                                           FaultCase{"LostBlock", "detected memory leaks"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
