/*
 * Tests GetVersionExA and IsWindowsNT5 through a replaceable version source. With the source
 * cleared, the platform reports NT 5.1. Otherwise the check passes only for the NT platform id
 * with major version 5 and any minor version, and it fails when the source returns no record.
 */
#include "common/version.h"
#include "platform/shell/sysversion.h"

#include <gtest/gtest.h>

using namespace varelune;

namespace {

TEST(Version, ThisPlatformAnswersAsTheSystemTheProgramWasMadeFor) {
  setSystemVersionSource({});
  const std::optional<SystemVersion> version = GetVersionExA();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->platformId, kPlatformNt);
  EXPECT_EQ(version->majorVersion, 5u);
  EXPECT_EQ(version->minorVersion, 1u);
  EXPECT_TRUE(IsWindowsNT5());
}

TEST(Version, OnlyTheNtFamilyWithMajorVersionFivePasses) {
  const struct {
    const char *what;
    std::optional<SystemVersion> version;
    bool passes;
  } rows[] = {
      {"2000", SystemVersion{2, 5, 0, 2195}, true},
      {"XP", SystemVersion{2, 5, 1, 2600}, true},
      {"2003", SystemVersion{2, 5, 2, 3790}, true},
      {"98", SystemVersion{1, 4, 10, 2222}, false},
      {"95 family with major 5", SystemVersion{1, 5, 0, 0}, false},
      {"NT 4", SystemVersion{2, 4, 0, 1381}, false},
      {"Vista", SystemVersion{2, 6, 0, 6000}, false},
      {"10", SystemVersion{2, 10, 0, 19045}, false},
      {"record rejected", std::nullopt, false},
  };
  for (const auto &row : rows) {
    // The lambda holds row by reference, which stays valid while this iteration runs.
    setSystemVersionSource([&row] { return row.version; });
    EXPECT_EQ(IsWindowsNT5(), row.passes) << row.what;
  }
  // Cleared again so that later tests get the built-in answer.
  setSystemVersionSource({});
}

}  // namespace
