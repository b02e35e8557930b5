/*
 * Checks the genre table and its three lookups. GenreName and GenreNumber take a display position,
 * GenreIndex takes a displayed name back to its position, and 255 stands for no genre in all
 * three.
 */
#include "common/genres.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace varelune;

namespace {

TEST(Genres, ListHoldsEveryStandardGenreOnceInDisplayOrder) {
  QSet<int> numbers;
  QSet<QString> texts;
  for (const GenreEntry &entry : GenreList) {
    numbers.insert(entry.number);
    texts.insert(QString::fromUtf8(entry.text));
  }
  // Counting distinct numbers and distinct texts catches any duplicate entry.
  EXPECT_EQ(numbers.size(), kGenreCount);
  EXPECT_EQ(texts.size(), kGenreCount);
  for (int number : numbers) EXPECT_LT(number, kGenreCount);
  const struct {
    int position;
    const char *text;
    int number;
  } rows[] = {{0, "Goa - Goa", 126},      {62, "恐怖 - Terror", 130},
              {63, "恐怖 - Trailer", 70}, {95, "搖滾樂 - Rock & Roll", 78},
              {96, "搖滾樂 - Rock", 17},  {142, "藍調 - Blues", 0},
              {147, "靈魂樂 - Soul", 42}};
  for (const auto &row : rows) {
    EXPECT_EQ(GenreName(static_cast<std::uint8_t>(row.position)), QString::fromUtf8(row.text));
    EXPECT_EQ(GenreNumber(static_cast<std::uint8_t>(row.position)), row.number);
  }
}

TEST(Genres, NamesAndIndexesRoundTrip) {
  for (int i = 0; i < kGenreCount; ++i)
    EXPECT_EQ(GenreIndex(GenreName(static_cast<std::uint8_t>(i))), i);
  EXPECT_EQ(GenreName(255), QStringLiteral("無"));
  // Positions past the table but below 255, such as 148 and 254, give an empty name and number
  // 255.
  EXPECT_EQ(GenreName(148), QString());
  EXPECT_EQ(GenreName(254), QString());
  EXPECT_EQ(GenreNumber(255), 255);
  EXPECT_EQ(GenreNumber(148), 255);
}

TEST(Genres, IndexComparesExactly) {
  const struct {
    QString text;
    int index;
  } rows[] = {{QStringLiteral("藍調 - Blues"), 142},
              {QStringLiteral("無"), 255},
              {QString(), 255},
              {QStringLiteral("藍調 - blues"), 255},
              {QStringLiteral("藍調 - Blues "), 255},
              {QStringLiteral("Blues"), 255},
              {QStringLiteral("恐怖 - Trailer"), 63}};
  for (const auto &row : rows) EXPECT_EQ(GenreIndex(row.text), row.index) << row.text.toStdString();
}

}  // namespace
