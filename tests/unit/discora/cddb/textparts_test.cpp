/*
 * Tests splitLimited and trimSpaces. splitLimited cuts a line at a separator into at most a limit
 * of parts and leaves the uncut rest whole in the last part. trimSpaces strips only blank
 * characters from the ends.
 */
#include "discora/cddb/textparts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace varelune::cddb;

TEST(TextParts, SplitLimitedKeepsTheRestInTheLastPart) {
  const struct {
    QString line;
    qsizetype limit;
    QChar sep;
    std::vector<const char *> parts;
  } rows[] = {
      {QStringLiteral("a|b|c|d"), 3, u'|', {"a", "b", "c|d"}},
      {QStringLiteral("a|b|"), 120, u'|', {"a", "b", ""}},
      {QStringLiteral("a b c"), 3, u' ', {"a", "b", "c"}},
      {QStringLiteral("a b c"), 1, u' ', {"a b c"}},
      // Doubled blanks give empty parts, kept in the rest as they stood.
      {QStringLiteral("a  b  c"), 2, u' ', {"a", " b  c"}},
      {QStringLiteral("a b c"), 0, u' ', {"a", "b", "c"}},
      {QString(), 4, u' ', {""}},
  };
  // A limit of 0 splits at every separator, and a null line gives one empty part rather than none.
  for (const auto &row : rows) {
    QStringList expected;
    for (const char *part : row.parts) expected << QString::fromLatin1(part);
    EXPECT_EQ(splitLimited(row.line, row.limit, row.sep), expected) << row.line.toStdString();
  }
}

TEST(TextParts, SplitLimitedCutsAtBlanksByDefault) {
  QStringList many;
  for (int i = 0; i < 105; ++i) many << QString::number(i);
  // With 105 numbers and a limit of 100, parts 0 to 98 each hold one number and part 99 holds 99
  // through 104 joined by blanks.
  const QStringList parts = splitLimited(many.join(u' '), 100);
  ASSERT_EQ(parts.size(), 100);
  EXPECT_EQ(parts.at(98), QStringLiteral("98"));
  EXPECT_EQ(parts.last(), QStringLiteral("99 100 101 102 103 104"));
}

TEST(TextParts, TrimSpacesTakesOnlyBlanks) {
  EXPECT_EQ(trimSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
  EXPECT_EQ(trimSpaces(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
  EXPECT_EQ(trimSpaces(QStringLiteral("   ")), QString());
}
