// Media started in a session without a screen it can reach says so in plain
// words, with an exit status of its own, before Qt aborts with its advice to
// reinstall; where a reachable screen or another platform is named, Qt is
// left to try it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "tests/integration/app/virtualscreen.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace {

constexpr int kNoDisplayExitCode = 2;
const QByteArray kOurWords = "Media needs a graphical session";
const QString kSilentX = QStringLiteral(":4093");  // no server there

enum class Outcome {
  NoneNamed,    // refused: nothing names a server
  NoneAnswers,  // refused: the server named does not answer
  LeftToQt,     // Qt's own failure, not ours
};

struct Session {
  const char *name;
  QStringList environment;  // all there is: the rest is emptied
  QStringList arguments;
  Outcome outcome;
};

void PrintTo(const Session &session, std::ostream *out) {
  *out << session.name;
}

QString media() {
  return testing_support::buildDir() + QStringLiteral("/Media");
}

class NoScreen : public ::testing::TestWithParam<Session> {};

TEST_P(NoScreen, MediaNamesWhatIsMissing) {
  const Session &session = GetParam();
  QStringList arguments{QStringLiteral("-i")};
  arguments << session.environment << media() << session.arguments;
  const testing_support::ProcessOutput run =
      testing_support::run(QStringLiteral("env"), arguments, {}, 60000);
  const std::string said = run.err.toStdString();
  if (session.outcome == Outcome::LeftToQt) {
    EXPECT_NE(run.exitCode, 0) << said;
    EXPECT_FALSE(run.err.contains(kOurWords)) << said;
    return;
  }
  EXPECT_EQ(run.exitCode, kNoDisplayExitCode) << said;
  EXPECT_TRUE(run.err.startsWith(kOurWords)) << said;
  EXPECT_TRUE(run.err.contains("DISPLAY")) << said;
  EXPECT_FALSE(run.err.contains("einstall")) << said;
  // Which of the two it is: the server named and silent, or none named.
  EXPECT_EQ(run.err.contains("answers at"), session.outcome == Outcome::NoneAnswers) << said;
}

const Session kSessions[] = {
    {"NothingSet", {}, {}, Outcome::NoneNamed},
    {"XcbAskedFor", {QStringLiteral("QT_QPA_PLATFORM=xcb")}, {}, Outcome::NoneNamed},
    {"WaylandThenXcb", {QStringLiteral("QT_QPA_PLATFORM=wayland;xcb")}, {}, Outcome::NoneNamed},
    {"EmptyDisplay", {QStringLiteral("DISPLAY=")}, {}, Outcome::NoneNamed},
    {"XcbArgument", {}, {QStringLiteral("-platform"), QStringLiteral("xcb")}, Outcome::NoneNamed},
    {"WaylandOnlyWithDisplay",
     {QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("DISPLAY=") + kSilentX},
     {},
     Outcome::NoneNamed},
    // Qt reads "-display name", never "-display=name".
    {"DisplayWithEquals", {}, {QStringLiteral("-display=") + kSilentX}, Outcome::NoneNamed},
    {"DisplayWithoutValue", {}, {QStringLiteral("-display")}, Outcome::NoneNamed},
    {"XDisplayNamed", {QStringLiteral("DISPLAY=") + kSilentX}, {}, Outcome::NoneAnswers},
    {"XDisplayOverTcp", {QStringLiteral("DISPLAY=127.0.0.1:4093")}, {}, Outcome::NoneAnswers},
    {"DisplayArgument", {}, {QStringLiteral("-display"), kSilentX}, Outcome::NoneAnswers},
    {"DoubleDashDisplayArgument",
     {},
     {QStringLiteral("--display"), kSilentX},
     Outcome::NoneAnswers},
    {"WaylandDisplayNamed",
     {QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=none-here"),
      QStringLiteral("XDG_RUNTIME_DIR=/tmp")},
     {},
     Outcome::NoneAnswers},
    // A platform that is no display server's is left to Qt (an unknown
    // one, so that Qt ends at once with its list of platforms).
    {"PlatformArgument",
     {},
     {QStringLiteral("-platform"), QStringLiteral("none-here")},
     Outcome::LeftToQt},
    {"UnknownPlatformSet", {QStringLiteral("QT_QPA_PLATFORM=none-here")}, {}, Outcome::LeftToQt},
};

INSTANTIATE_TEST_SUITE_P(Media, NoScreen, ::testing::ValuesIn(kSessions),
                         [](const auto &info) { return std::string(info.param.name); });

struct ReachableSession {
  const char *name;
  bool displayVariable;  // else the screen is named by the arguments only
  QString argumentName;  // "-display" or "--display"
};

void PrintTo(const ReachableSession &session, std::ostream *out) {
  *out << session.name;
}

class ReachableScreen : public ::testing::TestWithParam<ReachableSession> {};

// Media goes on to show its windows on the screen named (the program is
// stopped once one is mapped).
TEST_P(ReachableScreen, MediaShowsItsWindow) {
  const ReachableSession &session = GetParam();
  const testing_support::VirtualScreen screen;
  ASSERT_FALSE(screen.name().isEmpty()) << "Xvfb did not start";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QLatin1String(name));
  QStringList arguments;
  if (session.displayVariable)
    environment.insert(QStringLiteral("DISPLAY"), screen.name());
  else
    arguments << session.argumentName << screen.name();
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(media(), arguments);
  ASSERT_TRUE(program.waitForStarted(30000));
  bool shown = false;
  QElapsedTimer waited;
  waited.start();
  while (!shown && program.state() == QProcess::Running && waited.elapsed() < 300000) {
    program.waitForFinished(500);
    shown = screen.showsMedia();
  }
  const bool ended = program.state() != QProcess::Running;
  program.kill();
  program.waitForFinished(30000);
  EXPECT_TRUE(shown) << (ended ? "Media ended: " : "Media shows nothing: ")
                     << program.readAllStandardError().toStdString();
}

const ReachableSession kReachable[] = {
    {"DisplayVariable", true, {}},
    {"DisplayArgument", false, QStringLiteral("-display")},
    {"DoubleDashDisplayArgument", false, QStringLiteral("--display")},
};

INSTANTIATE_TEST_SUITE_P(Media, ReachableScreen, ::testing::ValuesIn(kReachable),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
