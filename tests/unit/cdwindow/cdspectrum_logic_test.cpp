/*
 * Tests the spectrum arithmetic without any drawing. updateBars turns 256 magnitudes into bar
 * heights, with bin k feeding bars[k - 1] and fft[k - 1]. The tests also cover the style cycle,
 * the summed bar height, and the copy rectangles and line points that the drawing code consumes.
 * Each case builds a fresh SpectrumState, so no heights carry over between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cdwindow/cdspectrum_logic.h"

using namespace varelune::cdwindow;

namespace {

// 256 zero magnitudes. The tests write bins 1 to 255 only.
std::vector<float> silence() {
  return std::vector<float>(256, 0.0f);
}

// One bin's magnitude, with its bar height before and after a single update.
struct RiseCase {
  int bin;
  float magnitude;
  float before;
  float after;
};

TEST(CdSpectrumLogic, QuickRiseSlowFall) {
  // Target is (m + m * bin / 4) * 40, capped at 39. The bar jumps to the target only when the
  // target is above its old height; otherwise it falls by one, and a bar at 1 or below drops to 0.
  const RiseCase cases[] = {
      {1, 0.1f, 0, 5},         // (0.1 + 0.1 * 1 / 4) * 40
      {4, 0.1f, 0, 8},         // (0.1 + 0.1 * 4 / 4) * 40: higher bins are lifted more
      {255, 0.01f, 0, 25.9f},  // (0.01 + 0.01 * 255 / 4) * 40
      {1, 0.9f, 0, 39},        // 45, held at 39
      {1, 0.0f, 10, 9},        // falls by one
      {1, 0.0f, 1, 0},         // at 1 it drops to 0
      {1, 0.0f, 0.5f, 0},      // below 1 too
      {1, 0.05f, 3, 2},        // 2.5 is not above 3: it falls instead
  };
  for (const RiseCase &c : cases) {
    SpectrumState state;
    // Bin k's height lives at index k - 1, and so does its raw magnitude in fft.
    state.bars[c.bin - 1] = c.before;
    std::vector<float> magnitudes = silence();
    magnitudes[c.bin] = c.magnitude;
    updateBars(state, magnitudes.data());
    EXPECT_NEAR(state.bars[c.bin - 1], c.after, 1e-4) << "bin " << c.bin;
    EXPECT_FLOAT_EQ(state.fft[c.bin - 1], c.magnitude);
  }
}

TEST(CdSpectrumLogic, SilenceLetsEveryBarFallToZero) {
  SpectrumState state;
  state.bars.fill(39);
  const std::vector<float> quiet = silence();
  // 38 falls of one take 39 down to 1, and the 39th update drops it to 0.
  for (int tick = 0; tick < 38; ++tick) updateBars(state, quiet.data());
  EXPECT_FLOAT_EQ(state.bars[0], 1);
  updateBars(state, quiet.data());
  for (float bar : state.bars) EXPECT_EQ(bar, 0);
}

// Styles 1 to 4 wrap around, and any other value restarts at 1.
TEST(CdSpectrumLogic, StylesCycle) {
  EXPECT_EQ(nextSpectrumStyle(1), 2);
  EXPECT_EQ(nextSpectrumStyle(2), 3);
  EXPECT_EQ(nextSpectrumStyle(3), 4);
  EXPECT_EQ(nextSpectrumStyle(4), 1);
  EXPECT_EQ(nextSpectrumStyle(0), 1);
  EXPECT_EQ(nextSpectrumStyle(9), 1);
}

// For k = 1 the height is bars[0..7], each raised to 0.52, summed and rounded. Two heights of 1
// give 2, and a single 4 gives 2.056, which rounds to 2.
TEST(CdSpectrumLogic, BarHeightSumsEightRaisedHeights) {
  SpectrumState state;
  state.bars.fill(39);
  EXPECT_EQ(spectrumBarHeight(state, 1), 54);  // 8 * 39^0.52 = 53.8
  state.bars.fill(0);
  state.bars[0] = 1;
  state.bars[7] = 1;
  state.bars[8] = 100;  // outside k = 1's eight heights
  EXPECT_EQ(spectrumBarHeight(state, 1), 2);
  state.bars.fill(0);
  state.bars[2] = 4;  // 4^0.52 = 2.056
  EXPECT_EQ(spectrumBarHeight(state, 1), 2);
}

// Expected copy count, strip column, copy width and x spacing, plus the x of the final copy.
struct StyleCase {
  int style;
  std::size_t count;
  int sourceX, width, xStep;
  int lastX;
};

TEST(CdSpectrumLogic, CopiesOfTheThreeBarStyles) {
  // Copies start at x 1. Style 1 gives 1 + 30 * 4 = 121, style 2 gives 1 + 61 * 2 = 123, and style
  // 3 gives 1 + 123 = 124.
  const StyleCase cases[] = {
      {1, 31, 2, 5, 4, 121},
      {2, 62, 0, 1, 2, 123},
      {3, 124, 1, 1, 1, 124},
  };
  SpectrumState state;
  // i % 40 keeps every height within 0 to 39.
  for (int i = 0; i < kSpectrumBins; ++i) state.bars[i] = static_cast<float>(i % 40);
  for (const StyleCase &c : cases) {
    state.style = c.style;
    const std::vector<BarCopy> copies = spectrumBarCopies(state);
    ASSERT_EQ(copies.size(), c.count) << "style " << c.style;
    for (std::size_t n = 0; n < copies.size(); ++n) {
      const BarCopy &copy = copies[n];
      EXPECT_EQ(copy.x, 1 + static_cast<int>(n) * c.xStep);
      EXPECT_EQ(copy.sourceX, c.sourceX);
      EXPECT_EQ(copy.sourceY, 1);
      EXPECT_EQ(copy.width, c.width);
      EXPECT_EQ(copy.y + copy.height, kSpectrumBaseLine);
    }
    EXPECT_EQ(copies.back().x, c.lastX);
    // Bar styles give no line points. Style 5 gives neither copies nor points.
    EXPECT_TRUE(spectrumLinePoints(state).empty());
  }
  state.style = 5;
  EXPECT_TRUE(spectrumBarCopies(state).empty());
  EXPECT_TRUE(spectrumLinePoints(state).empty());
}

// Style 4 places one point per even index at odd x. Each y is 52 minus the height rounded half to
// even: 10.5 gives y 42, 11.5 gives 40, 0 gives 52 and 39 gives 13.
TEST(CdSpectrumLogic, LineOfStyleFour) {
  SpectrumState state;
  state.style = 4;
  state.bars[0] = 10.5f;  // halves to even: 10
  state.bars[2] = 11.5f;  // 12
  state.bars[122] = 39;
  state.bars[1] = 30;  // even indices only are drawn
  const std::vector<LinePoint> points = spectrumLinePoints(state);
  // Indices 0, 2, ..., 122 give 62 points, ending at x 123.
  ASSERT_EQ(points.size(), 62u);
  EXPECT_EQ(points[0].x, 1);
  EXPECT_EQ(points[0].y, 42);
  EXPECT_EQ(points[1].x, 3);
  EXPECT_EQ(points[1].y, 40);
  EXPECT_EQ(points[2].y, 52);
  EXPECT_EQ(points.back().x, 123);
  EXPECT_EQ(points.back().y, 13);
  EXPECT_TRUE(spectrumBarCopies(state).empty());
}

}  // namespace
