#include "app/cdwindowlauncher.h"

#include <QPointer>

#include <memory>

#include "cdwindow/frmconvert.h"
#include "mainwindow/frmmain.h"

namespace varelune::app {

namespace {
QPointer<cdwindow::frmConvert> instance;
}

QDialog *cdWindow() {
  return instance;
}

void showCdWindow() {
  if (instance) return;  // already open: modal, so only re-entrant calls get here
  auto window = std::make_unique<cdwindow::frmConvert>();
  instance = window.get();
  window->setWindowModality(Qt::ApplicationModal);
  window->Form_Load();
  window->exec();
  // Unloaded by its quit button: the next use loads a new one.
}

void connectWindows(mainwindow::FrmMain &main) {
  main.setCdWindowOpener(&showCdWindow);
}

}  // namespace varelune::app
