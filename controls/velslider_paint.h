#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>

class QPainter;

namespace varelune::controls {

// &HBBGGRR, or with the top bit set a system colour (button face, tooltip
// background, 3-D light ...) taken from the application palette.
QColor resolveColor(std::uint32_t value);

constexpr std::uint32_t kButtonFace = 0x8000000F;
constexpr std::uint32_t kInfoBackground = 0x80000018;
constexpr std::uint32_t kWindowText = 0x80000008;
constexpr std::uint32_t kLight3D = 0x80000016;
constexpr std::uint32_t kDarkShadow3D = 0x80000015;

// A 3-D edge on all four sides of rect; edge bits 1 raised outer, 2 sunken
// outer, 4 raised inner, 8 sunken inner.
void drawEdge(QPainter &painter, const QRect &rect, int edge);

// The edge value drawn for a rail style, -1 for none.
int edgeForRailStyle(int railStyle);

// Pictures of our own: the default 16 x 16 thumb, and a thumb and a grooved
// rail of the given length for either orientation.
QImage defaultSliderIcon();
QImage sliderThumbPicture(int orientation);
QImage sliderRailPicture(int orientation, int length);

}  // namespace varelune::controls
