#pragma once

// A session bus of the test's own with a stand-in notice service
// (tests/bin/fake_notifications), so that no real desktop is touched.

#include "platform/shell/process.h"
#include "tests/support/paths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace testing_support {

class PrivateBus {
 public:
  // Starts a bus daemon and points this process's session bus at it; must
  // run before anything of the process uses the session bus.
  PrivateBus() {
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
    daemon_.start();
    if (!daemon_.waitForReadyRead(120000)) return;
    address_ = QString::fromUtf8(daemon_.readLine().trimmed());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  }
  ~PrivateBus() {
    stopService();
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }
  bool ok() const { return !address_.isEmpty() && QDBusConnection::sessionBus().isConnected(); }

  // Starts the stand-in service; capabilities as it should report them.
  bool startService(const QStringList &capabilities = {}) {
    service_ = varelune::spawnProcess(
        varelune::CommandLine(testBinary(QStringLiteral("fake_notifications")))
            .word(capabilities.join(QLatin1Char(','))));
    for (int i = 0; i < 500; ++i) {
      if (QDBusConnection::sessionBus().interface()->isServiceRegistered(kService)) return true;
      QThread::msleep(10);
    }
    return false;
  }
  void stopService() {
    if (!service_.valid()) return;
    service_.terminate();
    service_.waitForExit();
    service_ = {};
    for (int i = 0; i < 500; ++i) {
      if (!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService)) return;
      QThread::msleep(10);
    }
  }

  // The notices the service shows now: "id\ttitle\tbody" each.
  static QStringList shown() {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Shown")));
    return reply.arguments().isEmpty() ? QStringList() : reply.arguments().first().toStringList();
  }
  // Only their bodies, oldest first.
  static QStringList shownBodies() {
    QStringList bodies;
    for (const QString &notice : shown()) bodies << notice.section(QLatin1Char('\t'), 2);
    return bodies;
  }

  static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");

 private:
  QProcess daemon_;
  QString address_;
  varelune::ChildProcess service_;
};

// A suite sharing one private bus; its tests skip where dbus-daemon is missing.
class PrivateBusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bus = new PrivateBus; }
  static void TearDownTestSuite() {
    delete bus;
    bus = nullptr;
  }
  void SetUp() override {
    if (!bus->ok()) GTEST_SKIP() << "no dbus-daemon here";
  }
  void TearDown() override {
    if (bus) bus->stopService();
  }
  static inline PrivateBus *bus = nullptr;
};

}  // namespace testing_support
