#pragma once

// What the control's three dialog windows share: designed geometry in twips,
// a fixed dialog frame with only a close box, placement by PopUpTop and
// PopUpLeft, modality over the host's window, and no default or cancel
// button (Enter and Esc do nothing of their own).

#include <cstdint>

#include <QDialog>

#include "controls/placement.h"

class QWidget;

namespace varelune::discora {

using varelune::controls::makeControl;
using varelune::controls::place;
using varelune::controls::placeText;
using varelune::controls::tw;

// Captions too wide for their buttons in the CJK face (long German and
// French texts) get a smaller font instead of being clipped.
void fitCaptions(QWidget *window);

// Background of a text, list or combo box as &HBBGGRR.
void setBackground(QWidget *widget, std::uint32_t bgr);
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kYellow = 0x00FFFF;
inline constexpr std::uint32_t kRed = 0x0000FF;

class DialogWindow : public QDialog {
 public:
  // Client area in twips; the window is modal over the host's active
  // window, which also keeps it off the taskbar.
  DialogWindow(const char *name, int clientWidth, int clientHeight);

  // Top and left in twips of the screen; 0 centres in that direction.
  void placeOnScreen(std::int32_t top, std::int32_t left);

 protected:
  void keyPressEvent(QKeyEvent *event) override;
};

}  // namespace varelune::discora
