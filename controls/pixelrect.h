#pragma once

#include <cmath>

namespace varelune::controls {

// A rectangle in pixels: left and top included, right and bottom excluded.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelRect &) const = default;
};

// Whole number nearest to x, halves to the even neighbour (the default
// rounding mode), as the controls' drawing arithmetic wants it.
inline int nearestEven(double x) {
  return static_cast<int>(std::nearbyint(x));
}

}  // namespace varelune::controls
