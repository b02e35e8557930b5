#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>

class QWidget;

namespace varelune::cdwindow {

// Writes the changed rows of a box's image straight to the box's own X
// window. Qt's paint of a small place it flushed last waits for the X
// server's answer first (its shared-memory image), and at the spectrum's 66
// ticks a second that wait costs more than all the drawing. Used only on an
// X server, for a box with a window of its own at scale 1 whose pixels are
// the image's 32 bits; elsewhere write() says no and Qt paints.
class DirectScreen {
 public:
  DirectScreen() = default;
  DirectScreen(const DirectScreen &) = delete;
  DirectScreen &operator=(const DirectScreen &) = delete;
  ~DirectScreen();

  // Whether box can have such a window here (an X server); it is then made
  // native (without native parents).
  static bool prepare(QWidget *box);
  // The rows of `changed` on the screen; false when it cannot (Qt paints).
  bool write(QWidget *box, const QImage &image, const QRect &changed);

 private:
  bool fits(QWidget *box, std::uintptr_t window);

  void *connection_ = nullptr;
  std::uintptr_t window_ = 0;
  std::uint32_t gc_ = 0;
  std::uint8_t depth_ = 0;
  bool usable_ = false;
};

}  // namespace varelune::cdwindow
