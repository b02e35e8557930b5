/*
 * Tests ShowTrayBalloon against a RecordingTrayShell, after addTrayIcon has filled TrayIconData
 * and added the icon as start-up does. Each balloon sends one notice to the shell and stores its
 * text and the Information icon in the record. The owner, id, icon and tip stay as they were
 * added, and the icon gets no update. The shell cuts long texts to their fields while the record
 * keeps them whole, and with an emptied record no notice is shown.
 */
#include "common/tray.h"
#include "platform/base/codepage.h"
#include "tests/support/recordingtray.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace varelune;
using testing_support::RecordingTrayShell;

namespace {

// What start-up does: fill the record and add the icon.
void addTrayIcon(QObject *owner) {
  // Clears the record first, so fields from an earlier test never carry over.
  TrayIconData = {};
  TrayIconData.owner = owner;
  TrayIconData.id = 1;
  TrayIconData.icon = QStringLiteral(":/varelune.png");
  TrayIconData.tip = QStringLiteral("Varelune 2005");
  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Add, TrayIconData));
}

TEST(ShowTrayBalloon, FillsTheRecordAndShowsOnlyTheLatestNotice) {
  RecordingTrayShell shell;
  QObject owner;
  addTrayIcon(&owner);
  ShowTrayBalloon(QStringLiteral("轉檔中..請稍後..."), QStringLiteral("Varelune 2005"));
  ShowTrayBalloon(QStringLiteral("檔案轉換成功"), QStringLiteral("Varelune 2005"));
  // The record keeps the icon start-up added and carries the last notice.
  EXPECT_EQ(TrayIconData.owner, &owner);
  EXPECT_EQ(TrayIconData.id, 1);
  EXPECT_EQ(TrayIconData.icon, QStringLiteral(":/varelune.png"));
  EXPECT_EQ(TrayIconData.tip, QStringLiteral("Varelune 2005"));
  EXPECT_EQ(TrayIconData.noticeText, QStringLiteral("檔案轉換成功"));
  EXPECT_EQ(TrayIconData.noticeIcon, NoticeIcon::Information);
  // Both notices reach the shell, while the record's notice fields hold only the latest one.
  ASSERT_EQ(shell.notices.size(), 2);
  EXPECT_EQ(shell.notices.last().message, QStringLiteral("檔案轉換成功"));
  EXPECT_EQ(shell.notices.last().title, QStringLiteral("Varelune 2005"));
  EXPECT_EQ(shell.notices.last().icon, NoticeIcon::Information);
  // A notice leaves the icon as it is.
  EXPECT_EQ(shell.tip, QStringLiteral("Varelune 2005"));
  EXPECT_EQ(shell.icon, QStringLiteral(":/varelune.png"));
  EXPECT_EQ(shell.updates, 0);
  // Removes the icon so the next test starts without it.
  Shell_NotifyIconA(NotifyIconMessage::Delete, TrayIconData);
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
  // Cut once, by the shell: the record holds the texts as given.
  EXPECT_EQ(TrayIconData.noticeText, longMessage);
  Shell_NotifyIconA(NotifyIconMessage::Delete, TrayIconData);
  setAnsiCodePage(0);
}

TEST(ShowTrayBalloon, NothingIsShownWithoutTheIcon) {
  RecordingTrayShell shell;
  // An emptied record stands for no icon having been added.
  TrayIconData = {};
  ShowTrayBalloon(QStringLiteral("m"), QStringLiteral("Varelune 2005"));
  EXPECT_TRUE(shell.notices.isEmpty());
}

}  // namespace
