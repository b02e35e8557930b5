/*
 * Paints the icon on a transparent premultiplied image: an outlined disc filled with a radial
 * gradient, light at the centre and dark at the rim, with a small white disc at its centre.
 */
#include "controls/programicon_paint.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace varelune::controls {

QImage paintProgramIcon(int size) {
  // The format a pixmap filled with transparency paints in.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
  QRadialGradient shine(disc.center(), size * 0.46);
  shine.setColorAt(0.0, QColor(0xE8, 0xF0, 0xFF));
  shine.setColorAt(0.6, QColor(0x7A, 0x9C, 0xD8));
  shine.setColorAt(1.0, QColor(0x2A, 0x46, 0x80));
  // The outline widens with the size but is never below one pixel: at 64 it is 2 pixels, and at 16
  // it stays at 1.
  p.setPen(QPen(QColor(0x20, 0x30, 0x60), std::max(1.0, size / 32.0)));
  p.setBrush(shine);
  p.drawEllipse(disc);
  p.setBrush(Qt::white);
  p.drawEllipse(disc.center(), size * 0.1, size * 0.1);
  p.end();
  return image;
}

}  // namespace varelune::controls
