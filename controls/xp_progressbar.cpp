/*
 * A widget that paints a block-style progress bar into a back buffer and copies it to the screen.
 * Setters only store state, except setValue and setShowText, which force a synchronous repaint. In
 * that repaint, paintEvent sizes the buffer and drawInto lays the white background, blocks, gaps,
 * text and frame in that order, using the geometry from computeFill. Colours are kept as &HBBGGRR
 * values; system colours are translated once, when set. resizeEvent keeps the buffer and the
 * cut-corner mask in step with the size.
 */
#include "controls/xp_progressbar.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>

#include "controls/bgrcolor.h"

namespace varelune::controls {

namespace {

constexpr std::uint32_t kHighlightSystemColor = 0x8000000D;

// Right and bottom are exclusive; an empty or inverted span draws nothing.
void fillRectColor(QPainter &painter, int left, int top, int right, int bottom,
                   std::uint32_t color) {
  if (right <= left || bottom <= top) return;
  painter.fillRect(QRect(left, top, right - left, bottom - top), colorFromBgr(color));
}

// Right and bottom are exclusive here too, so the right and bottom lines fall on right - 1 and
// bottom - 1.
void frameRectColor(QPainter &painter, const PixelRect &r, std::uint32_t color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const QColor c = colorFromBgr(color);
  painter.fillRect(QRect(r.left, r.top, r.right - r.left, 1), c);
  painter.fillRect(QRect(r.left, r.bottom - 1, r.right - r.left, 1), c);
  painter.fillRect(QRect(r.left, r.top, 1, r.bottom - r.top), c);
  painter.fillRect(QRect(r.right - 1, r.top, 1, r.bottom - r.top), c);
}

// direction 0: colour1 at the left; 1: colour1 at the top.
void gradientRect(QPainter &painter, int x, int y, int width, int height, std::uint32_t colour1,
                  std::uint32_t colour2, int direction) {
  if (width <= 0 || height <= 0) return;
  // Direction 0 runs the gradient across the width; any other value runs it down the height.
  QLinearGradient gradient(x, y, direction == 0 ? x + width : x, direction == 0 ? y : y + height);
  gradient.setColorAt(0, colorFromBgr(colour1));
  gradient.setColorAt(1, colorFromBgr(colour2));
  painter.fillRect(QRect(x, y, width, height), gradient);
}

}  // namespace

XP_ProgressBar::XP_ProgressBar(QWidget *parent) : QWidget(parent) {
  // paintEvent covers every widget pixel from the buffer, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPointSize(8);
  setFont(tahoma);
  color_ = TranslateColor(kHighlightSystemColor);
}

std::uint32_t XP_ProgressBar::TranslateColor(std::uint32_t value) {
  // Plain values pass through unchanged. Unlike resolveColor, the whole index below the top bit
  // must match, so 0x8000010D falls to the Window role rather than Highlight.
  if ((value & 0x80000000u) == 0) return value;
  // Only the highlight colour is asked for by the forms; other system
  // colours map onto the nearest palette role.
  const QPalette palette = QApplication::palette();
  switch (value & 0x7FFFFFFFu) {
    case 0x0D:
      return bgrFromColor(palette.color(QPalette::Highlight));
    case 0x0E:
      return bgrFromColor(palette.color(QPalette::HighlightedText));
    case 0x05:
      return bgrFromColor(palette.color(QPalette::Base));
    default:
      return bgrFromColor(palette.color(QPalette::Window));
  }
}

void XP_ProgressBar::setValue(int value) {
  // The comparison is taken before the store, so the signal fires only for a new value, and only
  // after the redraw. Setting the same value still repaints.
  const bool changed = value != value_;
  value_ = value;
  DrawProgressBar();
  if (changed) emit valueChanged(value);
}

void XP_ProgressBar::setShowText(bool show) {
  showText_ = show;
  DrawProgressBar();
}

void XP_ProgressBar::setColor(std::uint32_t color) {
  // The colour is stored only and shows at the next paint.
  color_ = TranslateColor(color);
}

void XP_ProgressBar::DrawProgressBar() {
  // repaint paints at once instead of queuing a paint as update would.
  repaint();
}

void XP_ProgressBar::EnsureBackBuffer(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // The buffer only grows: each side becomes the larger of the old and new sizes, so a shrink
  // keeps the bigger image and paintEvent copies just the widget's part. A zero size leaves the
  // buffer as it is, possibly null.
  if (!buffer_.isNull() && width <= buffer_.width() && height <= buffer_.height()) return;
  buffer_ = QImage(std::max(width, buffer_.width()), std::max(height, buffer_.height()),
                   QImage::Format_RGB32);
  // A reallocation loses the old picture, which drawInto repaints in full anyway.
  buffer_.fill(Qt::white);
}

void XP_ProgressBar::RoundCorners() {
  const int w = width();
  const int h = height();
  // Below 4 pixels the corner cuts would meet, so the mask is dropped instead.
  if (w < 4 || h < 4) {
    clearMask();
    return;
  }
  QRegion region(0, 0, w, h);
  // Three pixels leave each corner, two along the outer row and one on the next, giving a one-step
  // rounded outline.
  const QRect cut[] = {
      {0, 0, 2, 1},     {0, 1, 1, 1},     {w - 2, 0, 2, 1},     {w - 1, 1, 1, 1},
      {0, h - 1, 2, 1}, {0, h - 2, 1, 1}, {w - 2, h - 1, 2, 1}, {w - 1, h - 2, 1, 1},
  };
  for (const QRect &r : cut) region -= QRegion(r);
  setMask(region);
}

void XP_ProgressBar::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  EnsureBackBuffer(width(), height());
  // The region follows the size only, so applying it never asks for a paint loop.
  RoundCorners();
}

void XP_ProgressBar::paintEvent(QPaintEvent *) {
  EnsureBackBuffer(width(), height());
  // The count rises even when there is nothing to draw into.
  ++paintCount_;
  if (buffer_.isNull()) return;
  {
    QPainter painter(&buffer_);
    drawInto(painter);
  }
  QPainter widgetPainter(this);
  // Only the widget-sized part is copied, since the buffer may be larger.
  widgetPainter.drawImage(QPoint(0, 0), buffer_, QRect(0, 0, width(), height()));
}

void XP_ProgressBar::drawInto(QPainter &painter) {
  const PixelRect client{0, 0, width(), height()};
  fillRectColor(painter, client.left, client.top, client.right, client.bottom, 0xFFFFFF);
  const bool horizontal = orientation_ == 0;
  const Fill fill = computeFill(client, value_, min_, max_, horizontal);
  DrawBlocks(painter, fill, client);
  // Gaps are cut only in scrolling mode 0. The frame is drawn last, so it sits over the blocks and
  // the text.
  if (scrolling_ == 0) DrawBlockGaps(painter, fill, client);
  DrawPercentText(painter);
  DrawFrame(painter, client);
}

void XP_ProgressBar::DrawBlocks(QPainter &painter, const Fill &fill, const PixelRect &client) {
  const int E = fill.edge;
  const int B = client.bottom;
  const int R = client.right;
  // lightenColor moves each channel toward white: lt(150) turns a 0 channel into 150, and a 255
  // channel stays 255.
  const auto lt = [this](int amount) { return lightenColor(color_, amount); };
  const bool horizontal = orientation_ == 0;
  // Any mode other than 2 draws one solid run up to the fill edge E. The run is a six-pixel band
  // fading from pale to color_, a solid middle, and a mirrored band at the far side.
  if (scrolling_ != 2) {
    if (horizontal) {
      gradientRect(painter, 2, 3, E - 2, 6, lt(150), color_, 1);
      fillRectColor(painter, 2, 8, E, B - 6, color_);
      gradientRect(painter, 2, B - 8, E - 2, 6, color_, lt(150), 1);
    } else {
      gradientRect(painter, 2, E, 6, B, lt(150), color_, 0);
      fillRectColor(painter, 7, E, R - 8, B, color_);
      gradientRect(painter, R - 8, E, 6, B, color_, lt(150), 0);
    }
    return;
  }
  // Mode 2 draws three 10-pixel blocks, 12 pixels apart, starting at E. Each is darker than the
  // last: pale 220, 180 and 140, deep 200, 160 and 120.
  for (int i = 0; i < 3; ++i) {
    const int pale = 220 - 40 * i;
    const int deep = 200 - 40 * i;
    const int p = E + 12 * i;
    if (horizontal) {
      gradientRect(painter, p, 3, 10, 6, lt(pale), lt(deep), 1);
      fillRectColor(painter, p, 8, p + 10, B - 6, lt(deep));
      gradientRect(painter, p, B - 8, 10, 6, lt(deep), lt(pale), 1);
    } else {
      gradientRect(painter, 2, p, 6, 10, lt(pale), lt(deep), 1);
      fillRectColor(painter, 8, p, R - 8, p + 10, lt(deep));
      gradientRect(painter, R - 8, p, 6, 10, lt(deep), lt(pale), 1);
    }
  }
}

void XP_ProgressBar::DrawBlockGaps(QPainter &painter, const Fill &fill, const PixelRect &client) {
  const bool horizontal = orientation_ == 0;
  // Each gap is a white stripe kGapSize wide across the whole client height (horizontal) or width
  // (vertical), cutting the solid run into blocks.
  for (int at : gapPositions(fill, horizontal)) {
    if (horizontal)
      fillRectColor(painter, at, client.top, at + kGapSize, client.bottom, 0xFFFFFF);
    else
      fillRectColor(painter, client.left, at, client.right, at + kGapSize, 0xFFFFFF);
  }
}

void XP_ProgressBar::DrawPercentText(QPainter &painter) {
  if (!showText_) return;
  // Mode 2 shows the searching text instead of a percentage.
  const QString text = percentText(value_, min_, max_, scrolling_ == 2);
  painter.setFont(font());
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter | Qt::TextSingleLine, text);
}

void XP_ProgressBar::DrawFrame(QPainter &painter, const PixelRect &client) {
  // The two light inner lines are laid first, so the dark outer frame on the client edge then
  // covers the pixels they share with it.
  frameRectColor(painter, {client.left + 1, client.top + 1, client.right, client.bottom}, 0xBEBEBE);
  frameRectColor(painter, {client.left + 1, client.top + 2, client.right - 1, client.bottom - 1},
                 0xEFEFEF);
  frameRectColor(painter, client, 0x686868);
  const QColor dark = colorFromBgr(0x686868);
  painter.setPen(dark);
  // A dark pixel one step inside each corner joins the frame across the pixels removed by the
  // mask.
  painter.drawPoint(1, 1);
  painter.drawPoint(client.right - 2, 1);
  painter.drawPoint(1, client.bottom - 2);
  painter.drawPoint(client.right - 2, client.bottom - 2);
}

}  // namespace varelune::controls
