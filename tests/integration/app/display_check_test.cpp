// Media started in a session without a screen says so in plain words, with
// an exit status of its own, before Qt aborts with its advice to reinstall;
// where a screen or another platform is named, Qt is left to try it.
#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace {

constexpr int kNoDisplayExitCode = 2;
const QByteArray kOurWords = "Media needs a graphical session";

struct Session {
  const char *name;
  QStringList environment;  // all there is: the rest is emptied
  QStringList arguments;
  bool refused;  // with our words
};

void PrintTo(const Session &session, std::ostream *out) {
  *out << session.name;
}

class NoScreen : public ::testing::TestWithParam<Session> {};

TEST_P(NoScreen, MediaNamesWhatIsMissing) {
  const Session &session = GetParam();
  QStringList arguments{QStringLiteral("-i")};
  arguments << session.environment << testing_support::buildDir() + QStringLiteral("/Media")
            << session.arguments;
  const testing_support::ProcessOutput run =
      testing_support::run(QStringLiteral("env"), arguments, {}, 60000);
  const std::string said = run.err.toStdString();
  if (session.refused) {
    EXPECT_EQ(run.exitCode, kNoDisplayExitCode) << said;
    EXPECT_TRUE(run.err.startsWith(kOurWords)) << said;
    EXPECT_TRUE(run.err.contains("DISPLAY") && run.err.contains("WAYLAND_DISPLAY")) << said;
    EXPECT_FALSE(run.err.contains("einstall")) << said;
  } else {
    // Qt's own failure to reach the named screen, not ours.
    EXPECT_NE(run.exitCode, 0) << said;
    EXPECT_FALSE(run.err.contains(kOurWords)) << said;
  }
}

const Session kSessions[] = {
    {"NothingSet", {}, {}, true},
    {"XcbAskedFor", {QStringLiteral("QT_QPA_PLATFORM=xcb")}, {}, true},
    {"WaylandThenXcb", {QStringLiteral("QT_QPA_PLATFORM=wayland;xcb")}, {}, true},
    {"EmptyDisplay", {QStringLiteral("DISPLAY=")}, {}, true},
    {"XDisplayNamed", {QStringLiteral("DISPLAY=:4093")}, {}, false},
    {"WaylandDisplayNamed",
     {QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=none-here")},
     {},
     false},
    // A platform that is no display server's is left to Qt (an unknown
    // one, so that Qt ends at once with its list of platforms).
    {"PlatformArgument", {}, {QStringLiteral("-platform"), QStringLiteral("none-here")}, false},
    {"UnknownPlatformSet", {QStringLiteral("QT_QPA_PLATFORM=none-here")}, {}, false},
};

INSTANTIATE_TEST_SUITE_P(Media, NoScreen, ::testing::ValuesIn(kSessions),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
