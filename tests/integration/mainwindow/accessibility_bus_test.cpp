// The window's controls answer the accessibility bus during a run as they
// answer the mouse: a client that connects while a piped encode works (as
// an automation tool or a screen reader started then does) finds the
// window, presses 停止編碼, and the run ends mid-file: no cut file, no
// success. Over the real bus (AT-SPI over D-Bus, the test services' own),
// with the window on the test services' X display, where Qt's bridge runs.
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>

#include "controls/xp_progressbar.h"
#include "mainwindow/frmmain.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using varelune::mainwindow::FrmMain;

namespace {

const char kHelperFolder[] = "VARELUNE_TEST_BUS_FOLDER";
// Debian's interpreter, which has the accessibility bindings.
const char kPython[] = "/usr/bin/python3";

QString clientScript() {
  return testing_support::sourceDir() + QStringLiteral("/tests/tools/atspi_press.py");
}

// The window's side, in a process of its own on the X display: the run, the
// client started in its middle, and what the window saw.
class BusWindow : public WindowRunFixture<::testing::Test> {};

TEST_F(BusWindow, DISABLED_StopPressedByANewClient) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  const QString folder = qEnvironmentVariable(kHelperFolder);
  ASSERT_FALSE(folder.isEmpty());
  // Long enough that the whole encode outlasts the client's start by far.
  const QString source = folder + QStringLiteral("/long.wav");
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, 16, 1800.0, 440.0}));
  const QString out = folder + QStringLiteral("/out");

  FrmMain window;
  window.show();
  window.selectEntry(window.ComIntSet, 0);
  window.selectEntry(window.ComOutSet, 0);  // MP3, an encoder on standard input
  window.FilePath->setText(out);
  window.AddSingleFile(source);

  QProcess client;
  client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  int progressAtLookUp = -1;
  int progressAtStop = -1;
  // Before the stop command resets the bar.
  QObject::connect(window.CmdWavStop, &QPushButton::pressed,
                   [&] { progressAtStop = window.EncProg->value(); });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (progressAtLookUp >= 0 || !window.CmdWavStop->isEnabled() || window.EncProg->value() < 1)
      return;
    // The client's connection is made now, during the run.
    progressAtLookUp = window.EncProg->value();
    client.start(QString::fromLatin1(kPython),
                 {clientScript(), QString::number(::getpid()), QString::fromUtf8("停止編碼"),
                  QStringLiteral("120")});
  });
  poll.start(5);
  tray.notices.clear();
  QElapsedTimer clock;
  clock.start();
  window.CmdWavStart->click();
  poll.stop();
  const qint64 runMs = clock.elapsed();
  // The window goes on answering the client until it is done.
  QDeadlineTimer clientDone(150000);
  while (client.state() != QProcess::NotRunning && !clientDone.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(1);
  }
  ASSERT_EQ(client.state(), QProcess::NotRunning);
  const QJsonObject answer = QJsonDocument::fromJson(client.readAllStandardOutput()).object();

  ASSERT_GE(progressAtLookUp, 0) << "the run ended before the client could start";
  EXPECT_EQ(client.exitCode(), 0) << QJsonDocument(answer).toJson().toStdString();
  std::cout << "looked up at " << progressAtLookUp << " %, stopped at " << progressAtStop
            << " %, run " << runMs << " ms: " << QJsonDocument(answer).toJson().toStdString();
  // The press reached the stop command while the file was still being made.
  ASSERT_GE(progressAtStop, 0) << "the press never arrived; run " << runMs << " ms";
  EXPECT_LT(progressAtStop, 90) << "answered only at the end of the file";
  EXPECT_TRUE(window.Cancelled);
  EXPECT_EQ(tray.messages().count(endNotice()), 0) << shown();
  EXPECT_EQ(tray.messages().count(FrmMain::stoppedNotice(0)), 1) << shown();
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The test's side: the services it needs, and the window's process.
TEST(AccessibilityBus, AClientConnectedDuringARunStopsIt) {
  const QString display = qEnvironmentVariable("VARELUNE_TEST_DISPLAY");
  if (display.isEmpty() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    GTEST_SKIP() << "no X display or session bus of the test services";
  const testing_support::ProcessOutput probe = testing_support::run(
      QString::fromLatin1(kPython),
      {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Atspi', "
                                            "'2.0'); from gi.repository import Atspi")});
  if (probe.exitCode != 0) GTEST_SKIP() << "no accessibility bindings for " << kPython;

  QTemporaryDir folder;
  QProcess window;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kHelperFolder), folder.path());
  environment.insert(QStringLiteral("DISPLAY"), display);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  window.setProcessEnvironment(environment);
  window.setProcessChannelMode(QProcess::ForwardedChannels);
  window.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=BusWindow.DISABLED_*")});
  ASSERT_TRUE(window.waitForStarted(30000));
  ASSERT_TRUE(window.waitForFinished(600000));
  EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(window.exitCode(), 0);
}

}  // namespace
