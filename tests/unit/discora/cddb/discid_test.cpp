/*
 * Tests the disc-id arithmetic on table-of-contents text: space-separated frame offsets, with the
 * last field being the lead-out. calMediaId, calAlbumLength and calTrackLength each parse the same
 * text. readMediaToc exposes the parsed parts, offsets and track count, which queryArgs and
 * trackTimes then use. The tables trace edge cases through the public results: short tracks, the
 * modulo-255 checksum, a negative length, text that will not parse, and overflow.
 */
#include "discora/cddb/discid.h"

#include <gtest/gtest.h>

using namespace varelune::cddb;

namespace {

// Builds a 100-field text: 99 offsets 150, 1150, … 98150 and then `last`. This reaches the point
// where the parser stops splitting.
QString hundredFields(const QString &last) {
  QStringList parts;
  for (int i = 0; i < 99; ++i) parts.append(QString::number(150 + i * 1000));
  parts.append(last);
  return parts.join(u' ');
}

}  // namespace

// Worked example for "150 10000": the seconds are 150/75 = 2, so the checksum is 2. The length is
// 10000/75 − 2 = 131 = 0x83, with 1 track, which gives 02 0083 01.
TEST(DiscId, KnownTablesOfContents) {
  const struct {
    QString toc;
    const char *id;
  } rows[] = {
      {QStringLiteral("150 13042 24812 36415 50137 65882 82815 92650 104592 122082 134260 148640 "
                      "161762 177422 195020"),
       "c30a260e"},
      {QStringLiteral("150 21834 43363 63436 89772 115596 138570 167224 190210 211425"),
       "820b0109"},
      {QStringLiteral("150 10000"), "02008301"},
      {QStringLiteral("150 15150 30150"), "06019002"},
      {QStringLiteral("150 23000"), "02013001"},
      // Four audio tracks and a data track after the session gap.
      {QStringLiteral("150 18000 36000 54000 65400 80000"), "2e042805"},
      {hundredFields(QStringLiteral("99150")), "1e052863"},
      // Very short tracks: lengths below one second.
      {QStringLiteral("150 224 300"), "04000202"},
      {QStringLiteral("150 151 152 153 226 301"), "0b000205"},
      // Offsets below one second add nothing to the checksum.
      {QStringLiteral("0 50 10000"), "00008502"},
      // The checksum is taken modulo 255, not 256.
      {QStringLiteral("225 749925 749925 749925 749925 749925 749925 749925 750000"), "00270d08"},
      {QStringLiteral("150 749925 749925 749925 749925 749925 749925 749925 750000"), "fe270e08"},
      // A lead-out before the first track: the 16-bit two's complement.
      {QStringLiteral("75000 150"), "01fc1a01"},
      // Spaces around the text are ignored; a part without a number is 0.
      {QStringLiteral("  150 10000  "), "02008301"},
      {QStringLiteral("150 x 10000"), "02008302"},
      {QStringLiteral("150 12abc 10000"), "02008302"},
  };
  // ASSERT stops at the first row whose id fails, so a later row is never checked against a stale
  // value.
  for (const auto &row : rows) {
    const auto id = calMediaId(row.toc);
    ASSERT_TRUE(id.ok()) << row.toc.toStdString();
    EXPECT_EQ(id.value.toStdString(), row.id) << row.toc.toStdString();
  }
}

// A lone field, even with spaces around it, has no lead-out, so all four functions return their
// empty values.
TEST(DiscId, TextWithoutASpaceGivesTheEmptyValues) {
  for (const QString &toc :
       {QString(), QStringLiteral("150"), QStringLiteral("   "), QStringLiteral(" 150 ")}) {
    EXPECT_TRUE(calMediaId(toc).value.isEmpty()) << toc.toStdString();
    EXPECT_EQ(calAlbumLength(toc).value, 0);
    EXPECT_TRUE(calTrackLength(toc).value.isEmpty());
    EXPECT_FALSE(readMediaToc(toc).has_value());
  }
}

// 3000000/75 − 150/75 = 39998 seconds. The id calculation rejects this as kErrorOverflow, while
// calAlbumLength still returns it.
TEST(DiscId, DiscLengthOutsideSixteenBitsIsAnOverflow) {
  const auto id = calMediaId(QStringLiteral("150 3000000"));
  EXPECT_FALSE(id.ok());
  EXPECT_EQ(id.status.code, kErrorOverflow);
  // The album length has 32 bits.
  EXPECT_EQ(calAlbumLength(QStringLiteral("150 3000000")).value, 39998);
}

// The first 99 spaces split; the hundredth field keeps "99150 5 6" whole. Its leading number still
// gives the lead-out 99150, so the id matches the plain hundred-field row.
TEST(DiscId, AHundredthFieldTakesTheRestOfTheText) {
  const auto toc = readMediaToc(hundredFields(QStringLiteral("99150 5 6")));
  ASSERT_TRUE(toc.has_value());
  EXPECT_EQ(toc->trackCount, 99);
  EXPECT_EQ(toc->parts.size(), 100);
  EXPECT_EQ(toc->parts.last(), QStringLiteral("99150 5 6"));
  EXPECT_EQ(toc->offsets.last(), 99150);
  EXPECT_EQ(calMediaId(hundredFields(QStringLiteral("99150 5 6"))).value,
            QStringLiteral("1e052863"));
}

// For "150 224 300": the album length is 300/75 − 150/75 = 4 − 2 = 2. The track lengths are
// (224−150)/75 = 0 and (300−224)/75 = 1.
TEST(TimeArithmetic, AlbumAndTrackLengths) {
  const struct {
    QString toc;
    qint32 album;
    const char *tracks;
  } rows[] = {
      {QStringLiteral("150 10000"), 131, "131"},
      {QStringLiteral("150 15150 30150"), 402 - 2, "200 200"},
      // Track lengths divide the difference, the album length each offset.
      {QStringLiteral("150 224 300"), 2, "0 1"},
      {QStringLiteral(" 150 23000 "), 304, "304"},
      {QStringLiteral("10000 150"), -131, "-131"},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(calAlbumLength(row.toc).value, row.album) << row.toc.toStdString();
    EXPECT_EQ(calTrackLength(row.toc).value.toStdString(), row.tracks) << row.toc.toStdString();
  }
}

// The query arguments are the id, the track count, each track offset except the lead-out, and the
// lead-out in seconds (30150/75 = 402).
TEST(TimeArithmetic, QueryArgumentsAndTrackTimes) {
  const auto toc = readMediaToc(QStringLiteral(" 150 15150 30150 "));
  ASSERT_TRUE(toc.has_value());
  EXPECT_EQ(queryArgs(*toc, QStringLiteral("06019002")),
            QStringLiteral("06019002+2+150+15150+402"));
  EXPECT_EQ(trackTimes(*toc), (QList<qint32>{200, 200}));
}

// Minutes are never folded into hours: 3725 seconds gives 62:05. 32767 is the largest qint16.
TEST(TimeArithmetic, SecondsToTimeString) {
  const struct {
    qint16 seconds;
    const char *text;
  } rows[] = {{0, "0:00"},    {59, "0:59"},    {65, "1:05"},
              {600, "10:00"}, {3725, "62:05"}, {32767, "546:07"}};
  for (const auto &row : rows) {
    EXPECT_EQ(secondsToTimeString(row.seconds).toStdString(), row.text) << row.seconds;
  }
}

// A sign is accepted, reading stops at the first non-digit, and text with no digits gives 0.
// Twenty nines yield fifteen, so only the first fifteen digits count.
TEST(TimeArithmetic, LeadingNumber) {
  const struct {
    const char *text;
    qint64 number;
  } rows[] = {{"150", 150},
              {"-75", -75},
              {"+9", 9},
              {"12abc", 12},
              {"abc", 0},
              {"", 0},
              {"99999999999999999999", 999'999'999'999'999}};
  for (const auto &row : rows) {
    EXPECT_EQ(leadingNumber(QString::fromLatin1(row.text)), row.number) << row.text;
  }
}
