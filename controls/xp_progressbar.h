#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

#include "controls/xp_progressbar_fill.h"

class QPainter;

namespace varelune::controls {

// The block progress bar: gradient-shaded blocks in a grey frame with cut
// corners, drawn into a back buffer that only grows and copied in one step.
class XP_ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit XP_ProgressBar(QWidget *parent = nullptr);

  // Value and ShowText redraw at once (a synchronous repaint, so the bar
  // moves also while the thread is blocked); the others wait for the next draw.
  void setValue(int value);
  int value() const { return value_; }
  void setShowText(bool show);
  bool showText() const { return showText_; }
  // &HBBGGRR; a value with the top bit set names a system colour.
  void setColor(std::uint32_t color);
  std::uint32_t color() const { return color_; }
  void setMin(int minimum) { min_ = minimum; }
  int min() const { return min_; }
  void setMax(int maximum) { max_ = maximum; }
  int max() const { return max_; }
  void setOrientation(int orientation) { orientation_ = orientation; }
  int orientation() const { return orientation_; }
  void setScrolling(int scrolling) { scrolling_ = scrolling; }
  int scrolling() const { return scrolling_; }

  void DrawProgressBar();
  // The last picture drawn (for tests and for copies to another surface).
  const QImage &backBuffer() const { return buffer_; }
  int paintCount() const { return paintCount_; }

 signals:
  // After the redraw of a new value; a value set again raises nothing.
  void valueChanged(int value);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  static std::uint32_t TranslateColor(std::uint32_t value);
  void EnsureBackBuffer(int width, int height);
  void RoundCorners();
  void drawInto(QPainter &painter);
  void DrawBlocks(QPainter &painter, const Fill &fill, const PixelRect &client);
  void DrawBlockGaps(QPainter &painter, const Fill &fill, const PixelRect &client);
  void DrawPercentText(QPainter &painter);
  void DrawFrame(QPainter &painter, const PixelRect &client);

  int scrolling_ = 0;
  int orientation_ = 0;
  std::uint32_t color_ = 0;
  int max_ = 100;
  int min_ = 0;
  int value_ = 0;
  bool showText_ = false;
  QImage buffer_;
  int paintCount_ = 0;
};

}  // namespace varelune::controls
