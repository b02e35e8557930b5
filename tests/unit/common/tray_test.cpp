#include "common/tray.h"
#include "platform/base/codepage.h"
#include "tests/unit/platform/shell/recordingtray.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace varelune;
using testing_support::RecordingTrayShell;

namespace {

// What start-up does: fill the record and add the icon.
void addTrayIcon(QObject *owner) {
  TrayIconData = {};
  TrayIconData.cbSize = kNotifyIconDataSize;
  TrayIconData.hWnd = owner;
  TrayIconData.uID = 1;
  TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  TrayIconData.uCallbackMessage = 0x200;
  TrayIconData.hIcon = QStringLiteral(":/varelune.png");
  TrayIconData.szTip = QStringLiteral("Varelune 2005");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, TrayIconData));
}

TEST(ShowTrayBalloon, FillsTheRecordAndShowsOnlyTheLatestNotice) {
  RecordingTrayShell shell;
  QObject owner;
  addTrayIcon(&owner);
  ShowTrayBalloon(QStringLiteral("轉檔中..請稍後..."), QStringLiteral("Varelune 2005"));
  ShowTrayBalloon(QStringLiteral("檔案轉換成功"), QStringLiteral("Varelune 2005"));
  EXPECT_EQ(TrayIconData.cbSize, 488u);
  EXPECT_EQ(TrayIconData.uFlags, 0x13u);
  EXPECT_EQ(TrayIconData.uCallbackMessage, 0x200u);
  EXPECT_EQ(TrayIconData.dwInfoFlags, 1u);
  EXPECT_EQ(TrayIconData.hWnd, &owner);
  EXPECT_EQ(TrayIconData.szTip, QStringLiteral("Varelune 2005"));
  ASSERT_EQ(shell.notices.size(), 2);
  EXPECT_EQ(shell.notices.last().message, QStringLiteral("檔案轉換成功"));
  EXPECT_EQ(shell.notices.last().title, QStringLiteral("Varelune 2005"));
  EXPECT_EQ(shell.notices.last().iconKind, NIIF_INFO);
  EXPECT_EQ(shell.tip, QStringLiteral("Varelune 2005"));
  Shell_NotifyIconA(NIM_DELETE, TrayIconData);
}

TEST(ShowTrayBalloon, TextsAreCutToTheirFields) {
  setAnsiCodePage(950);
  RecordingTrayShell shell;
  QObject owner;
  addTrayIcon(&owner);
  const QString longMessage = QStringLiteral("x") + QString(200, QChar(u'檔'));
  ShowTrayBalloon(longMessage, QString(40, QChar(u'轉')));
  ASSERT_EQ(shell.notices.size(), 1);
  EXPECT_EQ(shell.notices[0].message, longMessage.left(128));  // 1 + 127 * 2 bytes
  EXPECT_EQ(shell.notices[0].title, QString(31, QChar(u'轉')));
  EXPECT_EQ(TrayIconData.szInfo, longMessage.left(128));
  Shell_NotifyIconA(NIM_DELETE, TrayIconData);
  setAnsiCodePage(0);
}

TEST(ShowTrayBalloon, NothingIsShownWithoutTheIcon) {
  RecordingTrayShell shell;
  TrayIconData = {};
  ShowTrayBalloon(QStringLiteral("m"), QStringLiteral("Varelune 2005"));
  EXPECT_TRUE(shell.notices.isEmpty());
}

}  // namespace
