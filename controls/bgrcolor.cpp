/*
 * Converts between packed BGR integers and QColor; alpha and bits 24-31 are dropped.
 */
#include "controls/bgrcolor.h"

namespace varelune::controls {

// For example 0x0000FF gives pure red, and 0xFF0000 pure blue.
QColor colorFromBgr(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t bgrFromColor(const QColor &color) {
  return static_cast<std::uint32_t>(color.red()) |
         (static_cast<std::uint32_t>(color.green()) << 8) |
         (static_cast<std::uint32_t>(color.blue()) << 16);
}

}  // namespace varelune::controls
