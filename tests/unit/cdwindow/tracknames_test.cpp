#include <gtest/gtest.h>

#include "cdwindow/ripfiles.h"
#include "cdwindow/ripformats.h"
#include "cdwindow/tracknames.h"

using namespace varelune::cdwindow;

namespace {

struct Case {
  const char *title;
  const char *text;
};

TEST(TrackNames, TheWindowsCleanUp) {
  const Case cases[] = {
      {"Blue/Green: Part 1?", "Blue-Green- Part 1."},
      {"Rock & Roll (Live)", "Rock . Roll .Live."},
      {"50% Off!", "50. Off."},
      {"a//b", "a-b"},
      {"a\\\\b", "a--b"},
      {"a///b", "a--b"},
      {"*<>|\"", "x----"},
      {"@#!,&^%~$`=+()", "--............"},
      {"普通的歌", "普通的歌"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CleanTrackTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.text)) << c.title;
}

TEST(TrackNames, HostileNamesBecomeSafeFileNames) {
  const Case cases[] = {
      {"$(rm -rf ~)", "rm -rf .."},
      {"`reboot`", "reboot."},
      {"../../etc/passwd", "-..-etc-passwd"},
      {"..", ""},
      {"a\tb\nc\x7f"
       "d",
       "a-b-c-d"},
      {"\x01\x02", "--"},
      {"it's \"quoted\"", "it's -quoted-"},
  };
  for (const Case &c : cases) {
    const QString name = safeTrackFileName(QString::fromUtf8(c.title));
    EXPECT_EQ(name, QString::fromUtf8(c.text)) << c.title;
    EXPECT_FALSE(name.contains(QLatin1Char('/')));
  }
  // Nothing usable left: the caller keeps its own text.
  EXPECT_TRUE(safeTrackFileName(QString()).isEmpty());
  EXPECT_TRUE(safeTrackFileName(QStringLiteral("   ")).isEmpty());
  EXPECT_EQ(lookedUpItemText(QString(), QString::fromUtf8("音軌 3")), QString::fromUtf8("音軌 3"));
  EXPECT_EQ(lookedUpItemText(QStringLiteral("A/B"), QString::fromUtf8("音軌 3")),
            QStringLiteral("A-B"));
}

// No title makes a hidden file: leading full stops go, and a title of
// nothing but full stops (also after the clean-up) names the track as an
// untitled one.
TEST(TrackNames, NoTitleGivesAHiddenFile) {
  const Case cases[] = {
      {"...Baby", "Baby"},    {".hidden", "hidden"}, {"?Why", "Why"},    {"?", "音軌 4"},
      {"...", "音軌 4"},      {"!?.", "音軌 4"},     {"..  ", "音軌 4"}, {"", "音軌 4"},
      {"Baby...", "Baby..."}, {"A.B", "A.B"},        {" .x", " .x"},
  };
  const RipTarget &mp3 = *ripTarget(1);
  for (const Case &c : cases) {
    RipNames names(QStringLiteral("/music"));
    const TrackFiles files = names.plan(mp3, {4, 3, true, QString::fromUtf8(c.title)});
    EXPECT_EQ(files.output,
              QStringLiteral("/music/") + QString::fromUtf8(c.text) + QStringLiteral(".mp3"))
        << c.title;
    const QString name = safeTrackFileName(QString::fromUtf8(c.title));
    EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << c.title;
  }
  // A looked-up title of full stops only keeps the item's own text.
  EXPECT_EQ(lookedUpItemText(QStringLiteral("?"), QString::fromUtf8("音軌 2")),
            QString::fromUtf8("音軌 2"));
}

// The list shows the clean-up itself; only the file name the rip makes of
// the item drops the leading full stops.
TEST(TrackNames, TheListShowsTheCleanUpAndTheFileNameIsMadeSafe) {
  const struct {
    const char *title;
    const char *item;
    const char *file;
  } cases[] = {
      {"(Live) Intro", ".Live. Intro", "Live. Intro"},
      {"...Baby", "...Baby", "Baby"},
      {"?Why", ".Why", "Why"},
      {"Rock & Roll (Live)", "Rock . Roll .Live.", "Rock . Roll .Live."},
      {"a\tb", "ab", "ab"},
      {"?", "音軌 2", "音軌 2"},
      {"...", "音軌 2", "音軌 2"},
  };
  const RipTarget &wav = *ripTarget(0);
  for (const auto &c : cases) {
    const QString item = lookedUpItemText(QString::fromUtf8(c.title), QString::fromUtf8("音軌 2"));
    EXPECT_EQ(item, QString::fromUtf8(c.item)) << c.title;
    RipNames names(QStringLiteral("/music"));
    EXPECT_EQ(names.plan(wav, {2, 1, true, item}).output,
              QStringLiteral("/music/") + QString::fromUtf8(c.file) + QStringLiteral(".wav"))
        << c.title;
  }
}

// Control characters of a looked-up title never reach the list: what it
// shows is what the file name is made of.
TEST(TrackNames, TheListShowsNoControlCharacters) {
  const struct {
    QString title;
    QString item;
  } cases[] = {
      {QStringLiteral("A\x01"
                      "B\x1f"
                      "C\x7f"),
       QStringLiteral("ABC")},
      {QStringLiteral("Line\r\nbreak"), QStringLiteral("Linebreak")},
      {QStringLiteral("bell\x07 and escape\x1b[31m"), QStringLiteral("bell and escape[31m")},
      {QString::fromUtf8("C1\u0085\u009b controls"), QStringLiteral("C1 controls")},
      {QString::fromUtf8("晴天\t雨天"), QString::fromUtf8("晴天雨天")},
      // Nothing but controls: the item keeps its own text.
      {QStringLiteral("\x01\x02\t\r\n"), QString::fromUtf8("音軌 5")},
  };
  for (const auto &c : cases) {
    const QString item = lookedUpItemText(c.title, QString::fromUtf8("音軌 5"));
    EXPECT_EQ(item, c.item) << c.title.toStdString();
    for (const QChar ch : item) EXPECT_NE(ch.category(), QChar::Other_Control);
  }
}

TEST(TrackNames, LongNamesAreCutAtACharacterBoundary) {
  // 300 CJK characters of three bytes each, and four-byte characters.
  const QString cjk(300, QChar(0x6B4C));
  const QString cut = safeTrackFileName(cjk);
  EXPECT_LE(cut.toUtf8().size(), kTrackNameBytes);
  EXPECT_GT(cut.toUtf8().size(), kTrackNameBytes - 3);
  EXPECT_TRUE(cjk.startsWith(cut));
  // The longest output name with a duplicate number still fits.
  EXPECT_LE((cut + QStringLiteral(" (99).Flac")).toUtf8().size(), 255);

  QString emoji;
  for (int i = 0; i < 100; ++i) emoji += QString::fromUcs4(U"\U0001F3B5");
  const QString cutEmoji = safeTrackFileName(emoji);
  EXPECT_EQ(cutEmoji.toUtf8().size() % 4, 0);
  EXPECT_FALSE(cutEmoji.back().isHighSurrogate());
  EXPECT_EQ(safeTrackFileName(QString(250, u'a')).size(), kTrackNameBytes);
}

}  // namespace
