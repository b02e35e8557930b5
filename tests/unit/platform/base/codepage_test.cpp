#include "platform/base/codepage.h"

#include <gtest/gtest.h>

using namespace varelune;

TEST(CodePage, LocalesMapToTheirLegacyCodePage) {
  const struct {
    const char *locale;
    int codePage;
  } rows[] = {{"zh_TW.UTF-8", 950}, {"zh_HK", 950},  {"zh_CN.UTF-8", 936}, {"zh_SG", 936},
              {"ja_JP.UTF-8", 932}, {"ko_KR", 949},  {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251},
              {"bg_BG", 1251},      {"en_US", 1252}, {"C", 1252},           {"de_DE@euro", 1252}};
  for (const auto &row : rows)
    EXPECT_EQ(codePageForLocale(QString::fromLatin1(row.locale)), row.codePage) << row.locale;
}

TEST(CodePage, Big5RoundTripAndCutsKeepWholeCharacters) {
  setAnsiCodePage(950);
  const QString text = QStringLiteral("測試音樂");
  const QByteArray bytes = toAnsi(text);
  EXPECT_EQ(bytes.size(), 8);
  EXPECT_EQ(fromAnsi(bytes), text);
  EXPECT_EQ(toAnsi(text, 5).size(), 4);  // never half a character
  EXPECT_EQ(toAnsi(QStringLiteral("a測"), 2), QByteArray("a"));
  setAnsiCodePage(0);
}

TEST(CodePage, UnmappableCharactersBecomeOneQuestionMark) {
  setAnsiCodePage(1252);
  EXPECT_EQ(toAnsi(QStringLiteral("café 測")), QByteArray("caf\xe9 ?"));
  EXPECT_EQ(toAnsi(QString::fromUcs4(U"x\U0001F600y")), QByteArray("x?y"));
  setAnsiCodePage(0);
}
