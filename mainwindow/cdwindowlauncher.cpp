// Until the CD window is built, its place is held by a modal window with
// the CD window's caption and size.
#include "mainwindow/cdwindowlauncher.h"

#include <QDialog>
#include <QPointer>

namespace varelune::mainwindow {

namespace {
QPointer<QDialog> instance;
}

QDialog *cdWindow() {
  return instance;
}

void showCdWindow() {
  if (!instance) {
    instance =
        new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    instance->setObjectName(QStringLiteral("frmConvert"));
    instance->setWindowTitle(QStringLiteral("Varelune 2005"));
    instance->setFixedSize((6810 + 7) / 15, (6900 + 7) / 15);
  }
  instance->setWindowModality(Qt::ApplicationModal);
  instance->exec();
}

}  // namespace varelune::mainwindow
