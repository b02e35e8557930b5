/*
 * Exercises the process-wide legacy code page: locale names mapped to a page number, and toAnsi
 * and fromAnsi under the page that setAnsiCodePage sets. Each test that sets a page sets it back
 * to 0 at its end so the next test does not inherit it. Encoding with a byte limit keeps only
 * whole characters, and ansiPrefixLength reports how many QChars that limit keeps.
 */
#include "platform/base/codepage.h"

#include <gtest/gtest.h>

using namespace varelune;

TEST(CodePage, LocalesMapToTheirLegacyCodePage) {
  const struct {
    const char *locale;
    int codePage;
  } rows[] = {{"zh_TW.UTF-8", 950}, {"zh_HK", 950},  {"zh_CN.UTF-8", 936},  {"zh_SG", 936},
              {"ja_JP.UTF-8", 932}, {"ko_KR", 949},  {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251},
              {"bg_BG", 1251},      {"en_US", 1252}, {"C", 1252},           {"de_DE@euro", 1252}};
  for (const auto &row : rows)
    EXPECT_EQ(codePageForLocale(QString::fromLatin1(row.locale)), row.codePage) << row.locale;
}

TEST(CodePage, Big5RoundTripAndCutsKeepWholeCharacters) {
  setAnsiCodePage(950);
  const QString text = QStringLiteral("測試音樂");
  const QByteArray bytes = toAnsi(text);
  // Each of the four characters takes two bytes in page 950, so the whole text is 8 bytes.
  EXPECT_EQ(bytes.size(), 8);
  EXPECT_EQ(fromAnsi(bytes), text);
  EXPECT_EQ(toAnsi(text, 5).size(), 4);  // never half a character
  // With a limit of 2, "a" takes one byte and the next character would need two more, so only "a"
  // fits.
  EXPECT_EQ(toAnsi(QStringLiteral("a測"), 2), QByteArray("a"));
  setAnsiCodePage(0);
}

TEST(CodePage, UnmappableCharactersBecomeOneQuestionMark) {
  setAnsiCodePage(1252);
  EXPECT_EQ(toAnsi(QStringLiteral("café 測")), QByteArray("caf\xe9 ?"));
  // The emoji is a surrogate pair of two QChars, yet it becomes a single question mark.
  EXPECT_EQ(toAnsi(QString::fromUcs4(U"x\U0001F600y")), QByteArray("x?y"));
  setAnsiCodePage(0);
}

TEST(CodePage, PrefixLengthCountsWholeCharactersThatFit) {
  setAnsiCodePage(950);
  const QString emoji = QString::fromUcs4(U"\U0001F3B5");
  const struct {
    QString text;
    int maxBytes;
    // Length counts QChars, so the emoji pair counts as 2; a maxBytes of -1 is expected to keep
    // the whole text.
    qsizetype length;
  } rows[] = {
      {QStringLiteral("測試音樂"), 8, 4},  {QStringLiteral("測試音樂"), 7, 3},
      {QStringLiteral("a測"), 2, 1},       {QStringLiteral("a測"), 0, 0},
      {QStringLiteral("abc"), -1, 3},      {QString(), 5, 0},
      {emoji + QStringLiteral("x"), 1, 2},  // one "?" for the pair, never half of it
      {emoji + QStringLiteral("x"), 2, 3},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(ansiPrefixLength(row.text, row.maxBytes), row.length)
        << row.text.toStdString() << " " << row.maxBytes;
    // Encoding the counted prefix must give the same bytes as encoding with the limit, which ties
    // the two functions together.
    EXPECT_EQ(toAnsi(row.text.left(row.length)), toAnsi(row.text, row.maxBytes));
  }
  setAnsiCodePage(0);
}

TEST(CodePage, EachLocalesCodePageEncodesItsOwnScript) {
  const struct {
    int codePage;
    QString text;
    QByteArray bytes;
  } rows[] = {
      {950, QStringLiteral("音"), QByteArray("\xad\xb5")},
      {936, QStringLiteral("音"), QByteArray("\xd2\xf4")},
      {932, QStringLiteral("音"), QByteArray("\x89\xb9")},
      {949, QStringLiteral("음"), QByteArray("\xc0\xbd")},
      {1251, QStringLiteral("Звук"), QByteArray("\xc7\xe2\xf3\xea")},
      {1252, QStringLiteral("Café"), QByteArray("Caf\xe9")},
  };
  // Each row switches the page and checks both directions, so the same character 音 must encode to
  // a different byte pair under 950, 936 and 932.
  for (const auto &row : rows) {
    setAnsiCodePage(row.codePage);
    EXPECT_EQ(toAnsi(row.text), row.bytes) << row.codePage;
    EXPECT_EQ(fromAnsi(row.bytes), row.text) << row.codePage;
  }
  setAnsiCodePage(0);
}

// A byte that does not decode is one U+FFFD; the text after it stays.
TEST(CodePage, ABadByteIsReplacedAloneAndTheRestKept) {
  const QString bad(QChar::ReplacementCharacter);
  const struct {
    int codePage;
    QByteArray bytes;
    QString text;
  } rows[] = {
      {1252, "Before \x81 after", QStringLiteral("Before ") + bad + QStringLiteral(" after")},
      {1252, "\x81\x8D\x8F\x90\x9D", QString(5, QChar::ReplacementCharacter)},
      {1252, "Caf\xE9 \x81", QStringLiteral("Café ") + bad},
      {950, "\xA4\xA4\xFF\xA4\xE5", QStringLiteral("中") + bad + QStringLiteral("文")},
      {950, "\xA4\xA4\xA4", QStringLiteral("中") + bad},  // half a character at the end
      {950,
       "a\x81"
       "b",
       QStringLiteral("a") + bad + QStringLiteral("b")},  // a lead byte with no trail it takes
      {932, "\x82\xA0\xFF\x82\xA2", QStringLiteral("あ") + bad + QStringLiteral("い")},
      {1251, "\xCF\xF0\x98\xE8", QStringLiteral("Пр") + bad + QStringLiteral("и")},
      {1252, "", QString()},
  };
  for (const auto &row : rows) {
    setAnsiCodePage(row.codePage);
    EXPECT_EQ(fromAnsi(row.bytes), row.text) << row.codePage << " " << row.bytes.toHex().data();
  }
  setAnsiCodePage(0);
}
