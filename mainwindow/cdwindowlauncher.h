#pragma once

class QDialog;

namespace varelune::mainwindow {

// Shows the program's one CD window modally, without an owner window,
// creating it on first use; returns when it closes.
void showCdWindow();
// The instance, or nullptr before the first use.
QDialog *cdWindow();

}  // namespace varelune::mainwindow
