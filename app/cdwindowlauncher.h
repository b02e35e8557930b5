#pragma once

class QDialog;

namespace varelune::mainwindow {
class FrmMain;
}

namespace varelune::app {

// Shows the program's one CD window modally, without an owner window,
// creating and loading it on first use; returns when its quit button has
// closed (unloaded) it.
void showCdWindow();
// The instance while it is loaded, or nullptr.
QDialog *cdWindow();

// Wires the two windows together: the main window's CD button opens the CD
// window. Neither window knows the other.
void connectWindows(mainwindow::FrmMain &main);

}  // namespace varelune::app
