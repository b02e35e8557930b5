#include "platform/shell/trayicon.h"
#include "platform/shell/notifyicon.h"
#include "tests/unit/platform/shell/privatebus.h"

#include <QObject>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace varelune;
using testing_support::PrivateBus;

namespace {

class QtTrayTest : public testing_support::PrivateBusTest {
 protected:
  void TearDown() override {
    PrivateBusTest::TearDown();
    setTrayShell(nullptr);
  }
};

NotifyIconData trayRecord(QObject *owner) {
  NotifyIconData data;
  data.hWnd = owner;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.szTip = QStringLiteral("Varelune 2005");
  return data;
}

TEST_F(QtTrayTest, TheIconCarriesTheTipAndNoticesReachTheDesktop) {
  ASSERT_TRUE(bus->startService());
  QtTrayShell shell;
  setTrayShell(&shell);
  QObject owner;
  NotifyIconData data = trayRecord(&owner);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, data));
  ASSERT_NE(shell.icon(), nullptr);
  EXPECT_EQ(shell.icon()->toolTip(), QStringLiteral("Varelune 2005"));
  EXPECT_TRUE(shell.icon()->contextMenu() == nullptr);

  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_INFO;
  data.szInfoTitle = QStringLiteral("Varelune 2005");
  for (const QString &message :
       {QStringLiteral("轉檔中..請稍後"), QStringLiteral("檔案轉換成功")}) {
    data.szInfo = message;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, data));
  }
  const QStringList shown = PrivateBus::shown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\tVarelune 2005\t檔案轉換成功")));

  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, data));
  EXPECT_EQ(shell.icon(), nullptr);
  EXPECT_TRUE(PrivateBus::shown().isEmpty());  // no notice outlives the icon
}

TEST_F(QtTrayTest, WithoutANoticeServiceTheIconsOwnBalloonIsUsed) {
  QtTrayShell shell;
  setTrayShell(&shell);
  QObject owner;
  NotifyIconData data = trayRecord(&owner);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, data));
  data.uFlags = NIF_INFO;
  data.szInfo = QStringLiteral("m");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, data));  // shown by the icon; nothing to fail
  ASSERT_TRUE(bus->startService());
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, data));
  EXPECT_TRUE(PrivateBus::shown().isEmpty());  // the service is asked once per run only
}

}  // namespace
