#include "cdwindow/cdeqspectrum_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace varelune::cdwindow {

namespace {

QPixmap canvas() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

const QColor kInk(0x2F, 0x55, 0x8C);

}  // namespace

QIcon equaliserButtonIcon() {
  QPixmap pixmap = canvas();
  QPainter p(&pixmap);
  // Four little band sliders at different heights.
  const int knobs[] = {9, 4, 7, 11};
  for (int i = 0; i < 4; ++i) {
    const int x = 2 + i * 4;
    p.fillRect(QRect(x, 1, 1, 14), QColor(0x8C, 0x96, 0xA4));
    p.fillRect(QRect(x - 1, knobs[i], 3, 3), kInk);
  }
  return QIcon(pixmap);
}

QIcon powerIcon() {
  QPixmap pixmap = canvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x2E, 0x8B, 0x3A), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(2.5, 3, 11, 11), 120 * 16, 300 * 16);
  p.drawLine(QPointF(8, 1.5), QPointF(8, 8));
  return QIcon(pixmap);
}

QIcon flatIcon() {
  QPixmap pixmap = canvas();
  QPainter p(&pixmap);
  // Every band back on the 0 dB line.
  for (int i = 0; i < 4; ++i) {
    const int x = 2 + i * 4;
    p.fillRect(QRect(x, 1, 1, 14), QColor(0x8C, 0x96, 0xA4));
    p.fillRect(QRect(x - 1, 7, 3, 3), kInk);
  }
  p.fillRect(QRect(0, 8, 16, 1), QColor(0xC0, 0x40, 0x30));
  return QIcon(pixmap);
}

QImage spectrumBarPicture() {
  QImage image(5, 120, QImage::Format_RGB32);
  // Red at a bar's top, amber, then blue: a taller bar shows more of the strip.
  QLinearGradient gradient(0, 0, 0, 120);
  gradient.setColorAt(0.0, QColor(0xE0, 0x40, 0x38));
  gradient.setColorAt(0.12, QColor(0xF2, 0xB0, 0x30));
  gradient.setColorAt(0.40, QColor(0x3C, 0x8C, 0xDA));
  gradient.setColorAt(1.0, QColor(0x28, 0x5A, 0xA8));
  {
    QPainter p(&image);
    p.fillRect(image.rect(), gradient);
  }
  // Columns 2 to 4 make the wide bars: light, plain, shaded.
  for (int y = 0; y < image.height(); ++y) {
    const QColor plain = image.pixelColor(0, y);
    image.setPixelColor(1, y, plain.lighter(115));
    image.setPixelColor(2, y, plain.lighter(130));
    image.setPixelColor(4, y, plain.darker(125));
  }
  return image;
}

}  // namespace varelune::cdwindow
