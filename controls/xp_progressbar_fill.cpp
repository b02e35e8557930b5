/*
 * Stateless arithmetic behind the progress bar: the filled share, the fill edge snapped to block
 * steps, the gap positions, the lightened shades and the percentage text. computeFill produces the
 * Fill that gapPositions and the painter read.
 */
#include "controls/xp_progressbar_fill.h"

#include <algorithm>
#include <cmath>

namespace varelune::controls {

double fillFraction(int value, int minimum, int maximum) {
  // An empty range skips the division and reads as empty. Otherwise 50 of 0..100 gives 0.5, and
  // 150 clamps to 1.
  if (maximum == minimum) return 0.0;
  const double f =
      (static_cast<double>(value) - minimum) / (static_cast<double>(maximum) - minimum);
  return std::clamp(f, 0.0, 1.0);
}

Fill computeFill(const PixelRect &client, int value, int minimum, int maximum, bool horizontal) {
  Fill fill;
  fill.fraction = fillFraction(value, minimum, maximum);
  fill.rect = client;
  const int step = kBlockSize + kGapSize;
  if (horizontal) {
    const int e = nearestEven(fill.fraction * (client.right - client.left) + client.left);
    // The edge drops to a whole number of 10-pixel steps from the left: with left 0, an e of 74
    // becomes 70.
    fill.edge = e - ((e - client.left) % step);
    fill.rect.right = fill.edge;
  } else {
    // The extra 0.02 pulls the edge upward, so a full bar gives a g of -0.02, just above the top.
    const double g = 1.0 - fill.fraction - 0.02;
    const int e = nearestEven((client.bottom - client.top) * g + client.top);
    // e - bottom is zero or negative, and C++ keeps the dividend's sign, so the edge moves down to
    // a whole step from the bottom. With bottom 100 and e 63 the remainder is -7 and the edge
    // becomes 70.
    fill.edge = e - ((e - client.bottom) % step);
    fill.rect.top = fill.edge;
  }
  return fill;
}

std::vector<int> gapPositions(const Fill &fill, bool horizontal) {
  std::vector<int> gaps;
  const int step = kBlockSize + kGapSize;
  if (horizontal) {
    // With left 0 and edge 30, x runs 8, 18 and 28, giving gaps at 10, 20 and 30.
    for (int x = fill.rect.left + kBlockSize; x <= fill.edge; x += step) gaps.push_back(x + 2);
  } else {
    // With bottom 100 and edge 70, y runs 100, 90 and 80, giving gaps at 98, 88 and 78.
    for (int y = fill.rect.bottom; y >= fill.edge + kBlockSize; y -= step) gaps.push_back(y - 2);
  }
  return gaps;
}

std::uint32_t lightenColor(std::uint32_t bgr, int amount) {
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int channel = static_cast<int>((bgr >> shift) & 0xFF);
    // With amount 150, a channel of 128 becomes 150 + 105 * 128 / 255 = 202 in integer arithmetic.
    // Only the three colour bytes are rebuilt.
    const int lightened = std::min(255, amount + (255 - amount) * channel / 255);
    result |= static_cast<std::uint32_t>(lightened) << shift;
  }
  return result;
}

QString percentText(int value, int minimum, int maximum, bool searching) {
  if (searching) return QStringLiteral("Searching..");
  double percent = 0.0;
  // Unlike the fill, the percentage is not clamped: 150 of 0..100 reads 150 %, and Max equal to
  // Min reads 0 %.
  if (maximum != minimum)
    percent =
        (static_cast<double>(value) - minimum) * 100.0 / (static_cast<double>(maximum) - minimum);
  // Up to 15 significant digits are kept, so 1 of 0..3 prints 33.3333333333333 %.
  return QString::number(percent, 'g', 15) + QStringLiteral(" %");
}

}  // namespace varelune::controls
