#pragma once

class QDialog;

namespace varelune::mainwindow {

// Shows the program's one CD window modally, without an owner window,
// creating and loading it on first use; returns when its quit button has
// closed (unloaded) it.
void showCdWindow();
// The instance while it is loaded, or nullptr.
QDialog *cdWindow();

}  // namespace varelune::mainwindow
