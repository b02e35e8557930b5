// Track times, the position slider, the caption and the track order.
#include <gtest/gtest.h>

#include "cdwindow/cdtracktime.h"

using namespace varelune::cdwindow;

namespace {

TEST(CdTrackTime, FormatTimeTable) {
  const struct {
    std::int64_t seconds;
    const char *text;
  } rows[] = {{0, "00:00"},       {59, "00:59"},       {60, "01:00"},
              {245, "04:05"},     {3599, "59:59"},     {3600, "01:00:00"},
              {3723, "01:02:03"}, {36000, "10:00:00"}, {359999, "99:59:59"}};
  for (const auto &row : rows)
    EXPECT_EQ(FormatTime(row.seconds), QString::fromUtf8(row.text)) << row.seconds;
}

TEST(CdTrackTime, TrackLengthsRoundHalvesToEven) {
  EXPECT_EQ(trackTimeText(42336000), QStringLiteral("04:00"));
  EXPECT_EQ(trackTimeText(42424200), QStringLiteral("04:00"));  // 240.5 s
  EXPECT_EQ(trackTimeText(42600600), QStringLiteral("04:02"));  // 241.5 s
  EXPECT_EQ(trackTimeText(88200), QStringLiteral("00:00"));     // 0.5 s
  EXPECT_EQ(trackTimeText(88201), QStringLiteral("00:01"));
}

TEST(CdTrackTime, PositionSliderValue) {
  const struct {
    std::uint64_t position, length;
    int value;
  } rows[] = {
      {0, 1000, 0},
      {500, 1000, 5000},
      {1000, 1000, 10000},
      {1, 20000, 0},                 // 0.5 halves to even
      {3, 20000, 2},                 // 1.5 halves to even
      {123, 0, 0},                   // zero length divides nothing
      {2000, 1000, 10000},           // held at the end
      {~std::uint64_t{0}, 1000, 0},  // the error value of a stream that is gone
      {100, ~std::uint64_t{0}, 0},
  };
  for (const auto &row : rows)
    EXPECT_EQ(positionSliderValue(row.position, row.length), row.value)
        << row.position << "/" << row.length;
}

TEST(CdTrackTime, SeekBytesFromTheReleasedSlider) {
  EXPECT_EQ(seekBytes(5000, 42336000), 21168000u);
  EXPECT_EQ(seekBytes(0, 42336000), 0u);
  EXPECT_EQ(seekBytes(10000, 42336000), 42336000u);
  EXPECT_EQ(seekBytes(1, 5000), 0u);  // 0.5 halves to even
  EXPECT_EQ(seekBytes(3, 5000), 2u);  // 1.5
  EXPECT_EQ(seekBytes(5000, 0), 0u);
}

TEST(CdTrackTime, PlayingCaption) {
  EXPECT_EQ(playingCaption(QStringLiteral("音軌 3"), 65.2f, 240.0f),
            QStringLiteral("Varelune 2005 - 音軌 3 - [ 01:05 / 04:00 ]"));
  EXPECT_EQ(playingCaption(QStringLiteral("歌"), 0.5f, 3723.5f),
            QStringLiteral("Varelune 2005 - 歌 - [ 00:00 / 01:02:04 ]"));
  // The error value of a stream that has just gone shows as 0, not "-1".
  EXPECT_EQ(playingCaption(QStringLiteral("x"), -1.0f, -1.0f),
            QStringLiteral("Varelune 2005 - x - [ 00:00 / 00:00 ]"));
}

TEST(CdTrackTime, ItemText) {
  EXPECT_EQ(trackItemText(0), QStringLiteral("音軌 1"));
  EXPECT_EQ(trackItemText(98), QStringLiteral("音軌 99"));
}

TEST(CdTrackTime, NextAndPreviousTrackTable) {
  const std::vector<int> disc{0, 1, 2, 3};
  const std::vector<int> dataFirst{1, 2, 3};  // track 0 is data
  const std::vector<int> empty;
  const struct {
    const std::vector<int> *tracks;
    int current, next, previous;
  } rows[] = {
      {&disc, 0, 1, 3},
      {&disc, 2, 3, 1},
      {&disc, 3, 0, 2},
      {&dataFirst, 1, 2, 3},
      {&dataFirst, 3, 1, 2},
      {&dataFirst, 0, 1, 3},
      {&disc, 9, 0, 3},  // a track past the disc (an
                         // older disc)
      {&empty, 0, 0, -1},
      {&empty, 5, 0, -1},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(nextTrack(*row.tracks, row.current), row.next) << row.current;
    EXPECT_EQ(previousTrack(*row.tracks, row.current), row.previous) << row.current;
  }
}

}  // namespace
