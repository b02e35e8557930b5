/*
 * Checks FormatByteSize's text for byte counts across its bands, for not-a-number input and for
 * the decimal separator. The fixture pins the default locale to C so every expected number uses a
 * dot, and restores the system locale afterwards so a locale set inside a test does not leak into
 * the next.
 */
#include "common/bytesize.h"

#include <QLocale>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace varelune;

namespace {

class ByteSizeTest : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale::c()); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(ByteSizeTest, Bands) {
  // Rows sit on band edges: 1003 bytes stay bytes, while 1004 becomes 1004/1024 ≈ 0.9805, shown as
  // .98 KB without a leading zero.
  const struct {
    double bytes;
    const char16_t *text;
  } rows[] = {
      {0, u"0 位元"},
      {1, u"1 位元"},
      {1003, u"1003 位元"},
      {1003.5, u"1003.5 位元"},
      {1004, u".98 KB"},
      {1024, u"1 KB"},
      {1536, u"1.5 KB"},
      {1027603, u"1003.52 KB"},
      {1027604, u".98 MB"},
      {1048576, u"1 MB"},
      {5000000, u"4.77 MB"},
      {1052266495, u"1003.52 MB"},
      {1052266496, u".98 GB"},
      {1073741824, u"1 GB"},
      {1073741824.0 * 1.996, u"2 GB"},  // rounds to a whole number: no point
      {1073741824.0 * 4000, u"4000 GB"},
  };
  for (const auto &row : rows)
    EXPECT_EQ(FormatByteSize(row.bytes), QString::fromUtf16(row.text)) << row.bytes;
}

TEST_F(ByteSizeTest, NotANumberGivesNothing) {
  EXPECT_EQ(FormatByteSize(std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST_F(ByteSizeTest, DecimalSeparatorIsTheLocales) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatByteSize(1536), QStringLiteral("1,5 KB"));
  EXPECT_EQ(FormatByteSize(1004), QStringLiteral(",98 KB"));
  EXPECT_EQ(FormatByteSize(1003), QStringLiteral("1003 位元"));
}

}  // namespace
