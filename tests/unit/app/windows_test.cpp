// The two windows as the program wires them: the main window's CD button
// opens the one CD window.
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/cdwindowlauncher.h"
#include "mainwindow/frmmain.h"

using varelune::mainwindow::FrmMain;

namespace {

TEST(CdWindowShell, TheCdButtonsWindowIsModalWithoutOwnerAndUnloadsAtQuit) {
  bool checked = false;
  QTimer::singleShot(0, [&] {
    QDialog *cd = varelune::app::cdWindow();
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->objectName(), QStringLiteral("frmConvert"));
    EXPECT_EQ(cd->parentWidget(), nullptr);
    EXPECT_EQ(cd->windowModality(), Qt::ApplicationModal);
    checked = true;
    cd->findChild<QPushButton *>(QStringLiteral("CmdQuit"))->click();
  });
  varelune::app::showCdWindow();
  EXPECT_TRUE(checked);
  EXPECT_EQ(varelune::app::cdWindow(), nullptr);
}

TEST(ConnectedWindows, CdButtonShowsTheCdWindowModally) {
  FrmMain window;
  varelune::app::connectWindows(window);
  bool wasModal = false;
  QTimer::singleShot(50, [&] {
    QDialog *cd = varelune::app::cdWindow();
    ASSERT_NE(cd, nullptr);
    wasModal = cd->isModal() || cd->windowModality() != Qt::NonModal;
    EXPECT_EQ(cd->objectName(), QStringLiteral("frmConvert"));
    EXPECT_EQ(cd->windowTitle(), QStringLiteral("Varelune 2005"));
    EXPECT_EQ(cd->parentWidget(), nullptr);
    // The CD window closes only through its quit button.
    cd->findChild<QPushButton *>(QStringLiteral("CmdQuit"))->click();
  });
  window.CmdCD->click();  // returns when the CD window closes
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(varelune::app::cdWindow(), nullptr);
}

}  // namespace
