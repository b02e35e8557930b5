/*
 * Drives the tray icon through Shell_NotifyIconA with a QtTrayShell registered as the target. It
 * runs against a private message bus that can start or leave out a desktop notice service and
 * lists the notices shown. Add creates the icon, Modify carries the tip and notices, and Delete
 * removes the icon together with its notices.
 */
#include "platform/shell/trayicon.h"
#include "platform/shell/notifyicon.h"
#include "tests/support/privatebus.h"

#include <QApplication>
#include <QObject>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace varelune;
using testing_support::PrivateBus;

namespace {

class QtTrayTest : public testing_support::PrivateBusTest {
 protected:
  void TearDown() override {
    PrivateBusTest::TearDown();
    // The shells are locals of each test body and are already gone when this runs, so none may
    // stay registered.
    setTrayShell(nullptr);
  }
};

NotifyIconData trayRecord(QObject *owner) {
  NotifyIconData data;
  data.owner = owner;
  data.id = 1;
  data.tip = QStringLiteral("Varelune 2005");
  return data;
}

TEST_F(QtTrayTest, TheIconCarriesTheTipAndNoticesReachTheDesktop) {
  ASSERT_TRUE(bus->startService());
  QPixmap programIcon(16, 16);
  programIcon.fill(Qt::blue);
  // A known window icon lets the check below compare cache keys with the icon the shell picked.
  QApplication::setWindowIcon(QIcon(programIcon));
  QtTrayShell shell;
  setTrayShell(&shell);
  QObject owner;
  NotifyIconData data = trayRecord(&owner);
  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Add, data));
  ASSERT_NE(shell.icon(), nullptr);
  EXPECT_EQ(shell.icon()->toolTip(), QStringLiteral("Varelune 2005"));
  EXPECT_TRUE(shell.icon()->contextMenu() == nullptr);
  // No icon named: the program's own.
  EXPECT_EQ(shell.icon()->icon().cacheKey(), QApplication::windowIcon().cacheKey());

  data.noticeTitle = QStringLiteral("Varelune 2005");
  // Two ordinary notices in a row leave only one on screen, the later one, so progress messages
  // replace each other.
  for (const QString &message :
       {QStringLiteral("轉檔中..請稍後"), QStringLiteral("檔案轉換成功")}) {
    data.noticeText = message;
    ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Modify, data));
  }
  const QStringList shown = PrivateBus::shown();
  ASSERT_EQ(shown.size(), 1);
  // Each PrivateBus::shown entry ends with a tab, the title, a tab and the body.
  EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\tVarelune 2005\t檔案轉換成功")));

  // Failures come as notices of their own: each stays to be read.
  data.noticeKind = NoticeKind::Failure;
  for (const char *file : {"a.wav", "b.wav"}) {
    data.noticeText = QStringLiteral("錯誤\n檔案：") + QLatin1String(file);
    ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Modify, data));
  }
  EXPECT_EQ(PrivateBus::shownBodies(), (QStringList{QStringLiteral("錯誤\n檔案：a.wav"),
                                                    QStringLiteral("錯誤\n檔案：b.wav")}));

  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Delete, data));
  EXPECT_EQ(shell.icon(), nullptr);
  // Delete also withdrew the failure notices that were still on screen.
  EXPECT_TRUE(PrivateBus::shown().isEmpty());  // no notice outlives the icon
}

TEST_F(QtTrayTest, WithoutANoticeServiceTheIconsOwnBalloonIsUsed) {
  QtTrayShell shell;
  setTrayShell(&shell);
  QObject owner;
  NotifyIconData data = trayRecord(&owner);
  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Add, data));
  data.noticeText = QStringLiteral("m");
  EXPECT_TRUE(
      Shell_NotifyIconA(NotifyIconMessage::Modify, data));  // shown by the icon; nothing to fail
  ASSERT_TRUE(bus->startService());
  EXPECT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Modify, data));
  EXPECT_TRUE(PrivateBus::shown().isEmpty());  // the service is asked once per run only
}

}  // namespace
