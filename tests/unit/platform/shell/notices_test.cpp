/*
 * Checks the tray icon call and desktop notices. Shell_NotifyIconA is driven with Add, Modify and
 * Delete against a RecordingTrayShell, which records presence, tip, icon, update count and each
 * notice passed on. cutToField is checked under ANSI code pages chosen with setAnsiCodePage; the
 * tests that change the page set it back to 0 when they finish. DesktopNotices is driven against a
 * private session bus whose notification service reports the notices it holds, and each table row
 * starts and stops that service.
 */
#include "platform/base/codepage.h"
#include "platform/shell/desktopnotices.h"
#include "platform/shell/notifyicon.h"
#include "tests/support/privatebus.h"
#include "tests/support/recordingtray.h"

#include <QObject>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace varelune;
using testing_support::PrivateBus;
using testing_support::RecordingTrayShell;

namespace {

// The base record for the icon. Calls are matched by owner and id: Modify with another id is
// refused, and each owner must Add before it may Modify.
NotifyIconData record(QObject *owner) {
  NotifyIconData data;
  data.owner = owner;
  data.id = 1;
  data.icon = QStringLiteral(":/icon.png");
  data.tip = QStringLiteral("Varelune 2005");
  return data;
}

// noticeKind keeps its default, which the shell records as Status.
NotifyIconData notice(NotifyIconData data, const QString &message, const QString &title) {
  data.noticeText = message;
  data.noticeTitle = title;
  data.noticeIcon = NoticeIcon::Information;
  return data;
}

TEST(NotifyIcon, NoticesNeedTheIconAndGoToTheShell) {
  RecordingTrayShell shell;
  QObject owner;
  NotifyIconData data = record(&owner);
  // Before Add there is no icon, so the notice is refused and nothing reaches the shell.
  EXPECT_FALSE(
      Shell_NotifyIconA(NotifyIconMessage::Modify, notice(data, QStringLiteral("early"), {})));
  EXPECT_TRUE(shell.notices.isEmpty());

  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Add, data));
  EXPECT_TRUE(shell.present);
  EXPECT_EQ(shell.tip, QStringLiteral("Varelune 2005"));
  EXPECT_EQ(shell.icon, QStringLiteral(":/icon.png"));
  EXPECT_FALSE(Shell_NotifyIconA(NotifyIconMessage::Add, data));  // already there

  EXPECT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Modify,
                                notice(data, QStringLiteral("一"), QStringLiteral("T"))));
  EXPECT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Modify,
                                notice(data, QStringLiteral("二"), QStringLiteral("T"))));
  NotifyIconData failure = notice(data, QStringLiteral("三"), QStringLiteral("T"));
  failure.noticeKind = NoticeKind::Failure;
  EXPECT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Modify, failure));
  // Each accepted Modify that carries a notice adds one entry to the shell, in order.
  ASSERT_EQ(shell.notices.size(), 3);
  EXPECT_EQ(shell.notices[1].message, QStringLiteral("二"));
  EXPECT_EQ(shell.notices[1].title, QStringLiteral("T"));
  EXPECT_EQ(shell.notices[1].icon, NoticeIcon::Information);
  EXPECT_EQ(shell.notices[1].kind, NoticeKind::Status);
  EXPECT_EQ(shell.notices[2].kind, NoticeKind::Failure);
  EXPECT_EQ(shell.updates, 0);  // the same tip and icon: nothing to change

  // A new tip goes to the icon; an empty one leaves it.
  NotifyIconData retitled = data;
  retitled.tip = QStringLiteral("新");
  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Modify, retitled));
  // An empty tip and an empty icon mean "keep what is there", so this Modify changes nothing and
  // updates stays at 1.
  retitled.tip.clear();
  retitled.icon.clear();
  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Modify, retitled));
  EXPECT_EQ(shell.updates, 1);
  EXPECT_EQ(shell.tip, QStringLiteral("新"));
  EXPECT_EQ(shell.icon, QStringLiteral(":/icon.png"));

  NotifyIconData other = data;
  other.id = 2;
  // Id 2 was never added, so its notice is refused.
  EXPECT_FALSE(
      Shell_NotifyIconA(NotifyIconMessage::Modify, notice(other, QStringLiteral("x"), {})));
  EXPECT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Delete, data));
  EXPECT_FALSE(shell.present);
  // After Delete the record is gone, so a later Modify and a second Delete both fail and no
  // further notice is recorded.
  EXPECT_FALSE(
      Shell_NotifyIconA(NotifyIconMessage::Modify, notice(data, QStringLiteral("late"), {})));
  EXPECT_FALSE(Shell_NotifyIconA(NotifyIconMessage::Delete, data));
  EXPECT_EQ(shell.notices.size(), 3);
}

TEST(NotifyIcon, TheIconStaysUntilItsLastOwnerDeletesIt) {
  RecordingTrayShell shell;
  QObject first;
  QObject second;
  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Add, record(&first)));
  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Add, record(&second)));
  // The first owner's Delete removes only its own record; the shell icon stays while the second
  // owner's record remains, and the first owner can no longer send notices.
  EXPECT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Delete, record(&first)));
  EXPECT_TRUE(shell.present);
  EXPECT_FALSE(Shell_NotifyIconA(NotifyIconMessage::Modify,
                                 notice(record(&first), QStringLiteral("x"), {})));
  EXPECT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Modify,
                                notice(record(&second), QStringLiteral("y"), {})));
  EXPECT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Delete, record(&second)));
  EXPECT_FALSE(shell.present);
  ASSERT_EQ(shell.notices.size(), 1);
  EXPECT_EQ(shell.notices[0].message, QStringLiteral("y"));
}

TEST(NotifyIcon, WithoutADesktopEveryCallFails) {
  // With no tray shell set, even Add fails.
  setTrayShell(nullptr);
  QObject owner;
  EXPECT_FALSE(Shell_NotifyIconA(NotifyIconMessage::Add, record(&owner)));
}

TEST(NotifyIcon, TextsAreCutToTheirFieldsInWholeCharacters) {
  // kept counts characters, and each cut must encode to fewer bytes than field, leaving room for
  // the ending NUL. The two 1252 rows show that 255 bytes fit in kInfoBytes. Under 950 each
  // Chinese character takes two bytes, so 127 fit (254 bytes), and a leading 'a' makes 255 with
  // 128 characters. With "ab" in front, a 127th Chinese character would end at byte 256, so only
  // 128 characters stay.
  const QString chinese = QString(200, QChar(u'測'));
  const struct {
    int codePage;
    QString text;
    int field;
    qsizetype kept;
  } rows[] = {
      {1252, QString(300, QLatin1Char('a')), kInfoBytes, 255},
      {1252, QString(255, QLatin1Char('a')), kInfoBytes, 255},
      {950, chinese, kInfoBytes, 127},                         // 254 of 255 bytes
      {950, QLatin1Char('a') + chinese, kInfoBytes, 128},      // 1 + 127 * 2 = 255
      {950, QStringLiteral("ab") + chinese, kInfoBytes, 128},  // the 128th would be byte 256
      {950, chinese, kInfoTitleBytes, 31},
      {950, chinese, kTipBytes, 63},
      {1252, chinese, kInfoTitleBytes, 63},            // shown as they are, counted as "?"
      {950, QStringLiteral("ab\0cd"), kInfoBytes, 2},  // a field ends at its NUL
  };
  for (const auto &row : rows) {
    setAnsiCodePage(row.codePage);
    // The cut must be a prefix of the text and must end on a whole character, never in the middle
    // of a two-byte one.
    const QString cut = cutToField(row.text, row.field);
    EXPECT_EQ(cut.size(), row.kept) << row.codePage << " " << row.field;
    EXPECT_TRUE(row.text.startsWith(cut));
    EXPECT_LT(toAnsi(cut).size(), row.field);
  }
  // The code page goes back to 0 so that later tests do not run under 950.
  setAnsiCodePage(0);
}

TEST(NotifyIcon, TheShellGetsTheCutTexts) {
  setAnsiCodePage(950);
  RecordingTrayShell shell;
  QObject owner;
  NotifyIconData data = record(&owner);
  data.tip = QString(100, QChar(u'音'));
  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Add, data));
  // 63 characters at two bytes each make 126 bytes, the most this tip field keeps.
  EXPECT_EQ(shell.tip, QString(63, QChar(u'音')));
  ASSERT_TRUE(Shell_NotifyIconA(NotifyIconMessage::Modify, notice(data, QString(300, QChar(u'樂')),
                                                                  QString(40, QChar(u'轉')))));
  ASSERT_EQ(shell.notices.size(), 1);
  // The message is cut to the info field (127 × 2 = 254 bytes) and the title to 31 characters, as
  // in the table above.
  EXPECT_EQ(shell.notices[0].message, QString(127, QChar(u'樂')));
  EXPECT_EQ(shell.notices[0].title, QString(31, QChar(u'轉')));
  setAnsiCodePage(0);
}

using DesktopNoticesTest = testing_support::PrivateBusTest;

TEST_F(DesktopNoticesTest, TheSecondNoticeReplacesTheFirst) {
  // The service reports each notice as id, title and body joined by tabs.
  ASSERT_TRUE(bus->startService());
  DesktopNotices notices;
  ASSERT_TRUE(notices.show(
      {QStringLiteral("Varelune 2005"), QStringLiteral("轉檔中"), NoticeIcon::Information}));
  const std::uint32_t id = notices.lastId();
  EXPECT_NE(id, 0u);
  ASSERT_TRUE(notices.show(
      {QStringLiteral("Varelune 2005"), QStringLiteral("完成"), NoticeIcon::Information}));
  // The second Status notice reuses the first id, so the service holds one notice, carrying the
  // newer body.
  EXPECT_EQ(notices.lastId(), id);
  EXPECT_EQ(PrivateBus::shown(),
            QStringList{QString::number(id) + QStringLiteral("\tVarelune 2005\t完成")});
  // close takes the notice off the service.
  notices.close();
  EXPECT_TRUE(PrivateBus::shown().isEmpty());
}

// What the service shows after a run of notices: a status takes the place
// of the status shown; a failure takes that place too but is never replaced,
// so every failure of a run stays to be read.
TEST_F(DesktopNoticesTest, FailuresStayWhileStatusesReplaceEachOther) {
  using K = NoticeKind;
  const struct {
    const char *what;
    std::vector<std::pair<K, const char *>> sent;
    std::vector<const char *> shown;  // the bodies the service shows, oldest first
  } rows[] = {
      {"a run that ends well", {{K::Status, "begins"}, {K::Status, "done"}}, {"done"}},
      {"three failures",
       {{K::Status, "begins"}, {K::Failure, "a"}, {K::Failure, "b"}, {K::Failure, "c"}},
       {"a", "b", "c"}},
      {"a failure, then a good run",
       {{K::Status, "begins"}, {K::Failure, "a"}, {K::Status, "begins"}, {K::Status, "done"}},
       {"a", "done"}},
      {"a failure first", {{K::Failure, "a"}, {K::Status, "later"}}, {"a", "later"}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    // Each row gets a fresh service and a fresh DesktopNotices and stops the service at the end,
    // so no row sees the notices of the row before.
    ASSERT_TRUE(bus->startService());
    DesktopNotices notices;
    for (const auto &[kind, body] : row.sent)
      ASSERT_TRUE(notices.show({QStringLiteral("Varelune 2005"), QString::fromUtf8(body),
                                NoticeIcon::Information, kind}));
    QStringList expected;
    for (const char *body : row.shown) expected << QString::fromUtf8(body);
    // shownBodies lists the bodies oldest first, following the service's ascending ids.
    EXPECT_EQ(PrivateBus::shownBodies(), expected);
    // Closing (the icon goes) takes every one of them.
    notices.close();
    EXPECT_TRUE(PrivateBus::shown().isEmpty());
    bus->stopService();
  }
}

TEST_F(DesktopNoticesTest, MarkupIsEscapedOnlyWhereTheServiceReadsIt) {
  const QString message = QStringLiteral("a <b> & c.wav");
  const struct {
    QStringList capabilities;
    QString body;
  } rows[] = {{{}, message},
              {{QStringLiteral("body"), QStringLiteral("body-markup")},
               QStringLiteral("a &lt;b&gt; &amp; c.wav")}};
  for (const auto &row : rows) {
    ASSERT_TRUE(bus->startService(row.capabilities));
    DesktopNotices notices;
    ASSERT_TRUE(notices.show({QStringLiteral("t"), message, NoticeIcon::Information}));
    const QStringList shown = PrivateBus::shown();
    ASSERT_EQ(shown.size(), 1);
    // Sections from index 2 onward are the body, after id and title.
    EXPECT_EQ(shown[0].section(QLatin1Char('\t'), 2), row.body);
    bus->stopService();
  }
}

TEST_F(DesktopNoticesTest, AMissingServiceIsReported) {
  // No service was started on the private bus, so show fails and the last id stays 0.
  DesktopNotices notices;
  EXPECT_FALSE(notices.show({QStringLiteral("t"), QStringLiteral("m"), NoticeIcon::Information}));
  EXPECT_EQ(notices.lastId(), 0u);
}

}  // namespace
