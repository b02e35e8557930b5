#pragma once

namespace varelune {

// The virtual-key code that a window's KeyDown/KeyUp handler receives for a
// Qt key (Qt::Key_Delete gives 46, VK_DELETE). Qt's own codes are not
// virtual-key codes: Qt::Key_Period is 46 too. Keys without a code give 0.
int VirtualKeyCode(int qtKey);

}  // namespace varelune
