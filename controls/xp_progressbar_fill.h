#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "controls/pixelrect.h"

namespace varelune::controls {

constexpr int kBlockSize = 8;
constexpr int kGapSize = 2;

// The share of the range that is filled, held between 0 and 1. A range with
// Max equal to Min has no share: it reads as an empty bar.
double fillFraction(int value, int minimum, int maximum);

struct Fill {
  double fraction = 0;
  PixelRect rect;  // the client rectangle with its right (or top) edge at the fill edge
  int edge = 0;
};

// Where the filled part ends, cut down to whole block-plus-gap steps from
// the left edge (horizontal) or the bottom edge (vertical).
Fill computeFill(const PixelRect &client, int value, int minimum, int maximum, bool horizontal);

// The left columns (horizontal) or top rows (vertical) of the white gaps.
std::vector<int> gapPositions(const Fill &fill, bool horizontal);

// ch' = a + (255 - a) * ch / 255 for each channel, in &HBBGGRR values.
std::uint32_t lightenColor(std::uint32_t bgr, int amount);

// "50 %", "37.5 %"; "Searching.." in the searching mode.
QString percentText(int value, int minimum, int maximum, bool searching);

}  // namespace varelune::controls
