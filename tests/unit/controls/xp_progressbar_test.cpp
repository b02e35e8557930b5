/*
 * Checks the progress bar's fill arithmetic on its own, then the XP_ProgressBar widget.
 * computeFill gives the pixel edge of the filled part and gapPositions the columns between blocks,
 * while lightenColor and percentText give colour and caption. The widget tests read the back
 * buffer and a paint counter to see which setters repaint at once and when valueChanged is raised.
 */
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "controls/bgrcolor.h"
#include "controls/xp_progressbar.h"
#include "controls/xp_progressbar_fill.h"

using namespace varelune::controls;

namespace {

// One table row: value and range, direction, client rectangle and the expected edge in pixels.
struct FillCase {
  int value, minimum, maximum;
  bool horizontal;
  PixelRect client;
  int edge;
};

TEST(XpProgressBarFill, FillEdgeTable) {
  const PixelRect bar{0, 0, 200, 22};
  const PixelRect tall{0, 0, 20, 100};
  // Horizontal edges count from the left; vertical ones from the top, the fill rising from the
  // bottom, so a full tall bar has edge 0 and an empty one 100; the fraction stays within 0..1 for
  // every row.
  const FillCase cases[] = {
      {57, 0, 100, true, bar, 110},    // e = 114, cut to whole 10-pixel steps
      {0, 0, 100, true, bar, 0},       // at Min: nothing
      {-40, 0, 100, true, bar, 0},     // below Min: empty
      {100, 0, 100, true, bar, 200},   // full
      {250, 0, 100, true, bar, 200},   // above Max: as Max
      {50, 50, 50, true, bar, 0},      // Min = Max: an empty bar, no division by zero
      {100, 0, 100, false, tall, 0},   // vertical full: g = -0.02, e = -2, E = 0
      {0, 0, 100, false, tall, 100},   // vertical empty
      {50, 50, 50, false, tall, 100},  // Min = Max vertical: empty
  };
  for (const FillCase &c : cases) {
    const Fill fill = computeFill(c.client, c.value, c.minimum, c.maximum, c.horizontal);
    EXPECT_EQ(fill.edge, c.edge) << "value " << c.value << " of " << c.minimum << ".." << c.maximum;
    EXPECT_GE(fill.fraction, 0.0);
    EXPECT_LE(fill.fraction, 1.0);
  }
}

TEST(XpProgressBarFill, GapsBetweenEightPixelBlocks) {
  const Fill fill = computeFill({0, 0, 200, 22}, 57, 0, 100, true);
  // 114 cut to 110 gives eleven gaps every 10 pixels from 10 to 110, each after an 8-pixel block.
  const std::vector<int> gaps = gapPositions(fill, true);
  ASSERT_EQ(gaps.size(), 11u);
  EXPECT_EQ(gaps.front(), 10);
  EXPECT_EQ(gaps.back(), 110);
}

TEST(XpProgressBarFill, LightenColorAndText) {
  // Each channel matches c + (255 - c) * amount / 255, truncated: 0x80 gives 128 + 127 * 150 / 255
  // = 202 = 0xCA and 0x00 gives 150 = 0x96; amount 0 keeps the colour, 255 gives white.
  EXPECT_EQ(lightenColor(0x800000, 150), 0xCA9696u);
  EXPECT_EQ(lightenColor(0x6E4287, 150), 0xC3B1CDu);
  EXPECT_EQ(lightenColor(0x800000, 220), 0xEDDCDCu);
  EXPECT_EQ(lightenColor(0x123456, 0), 0x123456u);
  EXPECT_EQ(lightenColor(0x123456, 255), 0xFFFFFFu);
  // 50 of 0..200 is 25 %, 75 gives 37.5 % with one decimal, the searching flag replaces the
  // percentage, and Min = Max gives 0 %.
  EXPECT_EQ(percentText(50, 0, 200, false), QStringLiteral("25 %"));
  EXPECT_EQ(percentText(75, 0, 200, false), QStringLiteral("37.5 %"));
  EXPECT_EQ(percentText(50, 0, 200, true), QStringLiteral("Searching.."));
  EXPECT_EQ(percentText(7, 7, 7, false), QStringLiteral("0 %"));
}

TEST(XpProgressBar, ValueRepaintsAtOnceWithoutEventLoop) {
  XP_ProgressBar bar;
  bar.setColor(0x800000);
  bar.resize(200, 22);
  bar.show();
  // Pending events are processed first so the paints from showing are counted before the baseline.
  QApplication::processEvents();
  const int before = bar.paintCount();
  bar.setValue(57);  // no event processing after this
  EXPECT_GT(bar.paintCount(), before);
  const QImage image = bar.backBuffer();
  const QColor barColour = varelune::controls::colorFromBgr(0x800000);
  // Middle row 12: blocks at 2..9 and 102..109, gaps at 10..11, nothing past 110.
  EXPECT_EQ(image.pixelColor(5, 12), barColour);
  EXPECT_EQ(image.pixelColor(105, 12), barColour);
  EXPECT_EQ(image.pixelColor(10, 12), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(111, 12), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(150, 12), QColor(Qt::white));
  // The frame's dark outline.
  EXPECT_EQ(image.pixelColor(0, 10), varelune::controls::colorFromBgr(0x686868));

  bar.setMin(0);
  bar.setMax(100);
  // With range 0..100, -5 leaves the bar empty and 400 fills it to the right end.
  bar.setValue(-5);
  EXPECT_EQ(bar.backBuffer().pixelColor(5, 12), QColor(Qt::white));
  bar.setValue(400);
  EXPECT_EQ(bar.backBuffer().pixelColor(195, 12), barColour);
}

// A follower of the bar hears each new value once, with the picture
// already showing it.
TEST(XpProgressBar, ANewValueIsReportedAfterItsRedraw) {
  XP_ProgressBar bar;
  bar.resize(200, 22);
  bar.show();
  QApplication::processEvents();
  QList<int> heard;
  QList<int> paintedBefore;
  QObject::connect(&bar, &XP_ProgressBar::valueChanged, &bar, [&](int value) {
    heard << value;
    paintedBefore << bar.paintCount();
  });
  const int before = bar.paintCount();
  // The repeated 30 and 0 are not heard, and by the first signal the paint count has already
  // risen.
  for (int value : {30, 30, 0, 0, 100}) bar.setValue(value);
  EXPECT_EQ(heard, (QList<int>{30, 0, 100}));
  ASSERT_EQ(paintedBefore.size(), 3);
  EXPECT_GT(paintedBefore[0], before);
}

TEST(XpProgressBar, RangeChangesWaitForTheNextDraw) {
  XP_ProgressBar bar;
  bar.resize(200, 22);
  bar.show();
  QApplication::processEvents();
  bar.setValue(50);
  const int painted = bar.paintCount();
  // setMax and setColor leave the paint count as it was; their effect appears at the next paint.
  bar.setMax(200);
  bar.setColor(0x0000FF);
  EXPECT_EQ(bar.paintCount(), painted);
}

TEST(XpProgressBar, CornersAreCutFromTheRegion) {
  XP_ProgressBar bar;
  bar.resize(200, 22);
  bar.show();
  QApplication::processEvents();
  // The mask drops the pixels at (0,0), (1,0) and (0,1) and the bottom-right one, keeping (1,1)
  // and the middle.
  const QRegion region = bar.mask();
  EXPECT_FALSE(region.contains(QPoint(0, 0)));
  EXPECT_FALSE(region.contains(QPoint(1, 0)));
  EXPECT_FALSE(region.contains(QPoint(0, 1)));
  EXPECT_FALSE(region.contains(QPoint(199, 21)));
  EXPECT_TRUE(region.contains(QPoint(1, 1)));
  EXPECT_TRUE(region.contains(QPoint(100, 11)));
}

}  // namespace
