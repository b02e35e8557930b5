/*
 * Turns the slider's stored colour values into Qt colours and paints its 3-D edges and its own
 * thumb and rail pictures. resolveColor feeds drawEdge. drawEdge picks a light and a dark colour
 * for each edge bit and frames each pair with frameLines. edgeForRailStyle gives the bits drawEdge
 * expects for a rail style. The knob and rail pictures are drawn antialiased into transparent ARGB
 * images with no shared state, so each call builds a fresh image.
 */
#include "controls/velslider_paint.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "controls/bgrcolor.h"
#include "controls/velslider_model.h"

namespace varelune::controls {

QColor resolveColor(std::uint32_t value) {
  // Without the top bit the value is a plain &HBBGGRR colour. With it, only the low byte picks a
  // palette role, and an index not listed falls back to Button, as kButtonFace (0x8000000F) does.
  if ((value & 0x80000000u) == 0) return colorFromBgr(value);
  const QPalette palette = QGuiApplication::palette();
  switch (value & 0xFFu) {
    case 0x05:
      return palette.color(QPalette::Base);
    case 0x08:
      return palette.color(QPalette::WindowText);
    case 0x10:
      return palette.color(QPalette::Dark);
    case 0x14:
      return palette.color(QPalette::Light);
    case 0x15:
      return palette.color(QPalette::Shadow);
    case 0x16:
      return palette.color(QPalette::Midlight);
    case 0x17:
      return palette.color(QPalette::ToolTipText);
    case 0x18:
      return palette.color(QPalette::ToolTipBase);
    default:
      return palette.color(QPalette::Button);
  }
}

namespace {

// Each side is one pixel wide on the rect's outermost rows and columns. The bottom and right lines
// are painted last, so the top-right and bottom-left corner pixels take bottomRight and only the
// top-left pixel keeps topLeft.
void frameLines(QPainter &painter, const QRect &r, const QColor &topLeft,
                const QColor &bottomRight) {
  if (r.width() <= 0 || r.height() <= 0) return;
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
  painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
  painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
  painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

}  // namespace

void drawEdge(QPainter &painter, const QRect &rect, int edge) {
  const QColor light = resolveColor(kLight3D);
  const QColor highlight = resolveColor(0x80000014);
  const QColor shadow = resolveColor(0x80000010);
  const QColor dark = resolveColor(kDarkShadow3D);
  // Bits 1 and 2 both frame the outer rectangle, and bits 4 and 8 frame the one inset by a pixel.
  // When both bits of a pair are set, the later one paints over the earlier.
  if (edge & 1) frameLines(painter, rect, light, dark);
  if (edge & 2) frameLines(painter, rect, shadow, highlight);
  const QRect inner = rect.adjusted(1, 1, -1, -1);
  if (edge & 4) frameLines(painter, inner, highlight, shadow);
  if (edge & 8) frameLines(painter, inner, dark, light);
}

// Traced against drawEdge's bits: style 0 gives 10 (sunken outer and inner) and 1 gives 5 (raised
// outer and inner). Style 2 gives sunken outer only and 3 raised inner only. Style 4 gives 0,
// which draws no line, while any other style, kRailPictureStyle included, gives -1.
int edgeForRailStyle(int railStyle) {
  switch (railStyle) {
    case 0:
      return 10;
    case 1:
      return 5;
    case 2:
      return 2;
    case 3:
      return 4;
    case 4:
      return 0;
    default:
      return -1;
  }
}

namespace {

// A rounded knob with a soft vertical or horizontal shine and grip lines.
QImage knob(int width, int height, bool horizontalGrip) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Half-pixel insets put the one-pixel antialiased outline on pixel centres, so it stays inside
  // the image.
  const QRectF body(0.5, 0.5, width - 1.0, height - 1.0);
  // A horizontal grip gets a top-to-bottom shine; otherwise the shine runs left to right.
  QLinearGradient shine(0, 0, horizontalGrip ? 0 : width, horizontalGrip ? height : 0);
  shine.setColorAt(0.0, QColor(0xFD, 0xFE, 0xFF));
  shine.setColorAt(0.5, QColor(0xC9, 0xDB, 0xF2));
  shine.setColorAt(1.0, QColor(0x7E, 0x9F, 0xCF));
  QPainterPath path;
  path.addRoundedRect(body, 3, 3);
  p.fillPath(path, shine);
  p.setPen(QPen(QColor(0x3A, 0x5F, 0x99), 1));
  p.drawPath(path);
  // Antialiasing is switched off so the grip lines land as crisp single pixels.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(0x4F, 0x72, 0xA8));
  const int cx = width / 2;
  const int cy = height / 2;
  // Three lines two pixels apart around the centre. For the 11 x 18 thumb cx is 5, so the lines
  // fall at x 3, 5 and 7, from y 3 to 14.
  for (int d = -2; d <= 2; d += 2) {
    if (horizontalGrip)
      p.drawLine(3, cy + d, width - 4, cy + d);
    else
      p.drawLine(cx + d, 3, cx + d, height - 4);
  }
  return image;
}

}  // namespace

QImage defaultSliderIcon() {
  return knob(16, 16, false);
}

QImage sliderThumbPicture(int orientation) {
  // Across the rail the thumb is taller than the groove, so it sits centred on it.
  return orientation == kHorizontal ? knob(11, 18, false) : knob(18, 11, true);
}

QImage sliderRailPicture(int orientation, int length) {
  constexpr int kThickness = 6;
  const bool horizontal = orientation == kHorizontal;
  const int width = horizontal ? length : kThickness;
  const int height = horizontal ? kThickness : length;
  // Each side is held at least 1, so a zero length still yields a non-null image.
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient groove(0, 0, horizontal ? 0 : width, horizontal ? height : 0);
  groove.setColorAt(0.0, QColor(0x8C, 0x96, 0xA4));
  groove.setColorAt(0.45, QColor(0xD4, 0xDA, 0xE2));
  groove.setColorAt(1.0, QColor(0xFF, 0xFF, 0xFF));
  QPainterPath path;
  path.addRoundedRect(QRectF(0.5, 0.5, width - 1.0, height - 1.0), 2.5, 2.5);
  p.fillPath(path, groove);
  p.setPen(QPen(QColor(0x6A, 0x74, 0x82), 1));
  p.drawPath(path);
  return image;
}

}  // namespace varelune::controls
