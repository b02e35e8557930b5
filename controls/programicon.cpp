#include "controls/programicon.h"

#include <QPainter>
#include <QRadialGradient>

namespace varelune::controls {

QPixmap programIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
  QRadialGradient shine(disc.center(), size * 0.46);
  shine.setColorAt(0.0, QColor(0xE8, 0xF0, 0xFF));
  shine.setColorAt(0.6, QColor(0x7A, 0x9C, 0xD8));
  shine.setColorAt(1.0, QColor(0x2A, 0x46, 0x80));
  p.setPen(QPen(QColor(0x20, 0x30, 0x60), std::max(1.0, size / 32.0)));
  p.setBrush(shine);
  p.drawEllipse(disc);
  p.setBrush(Qt::white);
  p.drawEllipse(disc.center(), size * 0.1, size * 0.1);
  return pixmap;
}

}  // namespace varelune::controls
