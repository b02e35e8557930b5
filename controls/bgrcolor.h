#pragma once

#include <QColor>

#include <cstdint>

namespace varelune::controls {

// The designed colours are written as &HBBGGRR: red in bits 0-7, green in
// bits 8-15, blue in bits 16-23. Every form converts them here.
QColor colorFromBgr(std::uint32_t bgr);
std::uint32_t bgrFromColor(const QColor &color);

}  // namespace varelune::controls
