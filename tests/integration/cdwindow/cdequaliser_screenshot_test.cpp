// The CD window with a disc image as its drive and the equaliser open,
// rendered offscreen to build/screenshots/frmConvert-equaliser.png.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "cdwindow/frmconvert.h"
#include "common/modbass.h"
#include "controls/velslider.h"
#include "platform/cdrom/drivetable.h"
#include "tests/support/discimage.h"
#include "tests/support/paths.h"

using varelune::cdwindow::frmConvert;

namespace {

// The environment comes first: the font, the disc image and the two variables are set before the
// drive table is rescanned and the window is built, so both the rescan and the window's layout see
// them.
TEST(CdWindowScreenshot, EqualiserOpenOverTheTrackList) {
  QFont font(QStringLiteral("Noto Sans CJK TC"));
  font.setPointSize(9);
  QApplication::setFont(font);

  QTemporaryDir folder;
  const testing_support::DiscImage image =
      testing_support::makeDiscImage(folder.path(), testing_support::plainDisc(4));
  ASSERT_TRUE(image.ok) << image.error.toStdString();
  qputenv("VARELUNE_CD_STATE", folder.filePath(QStringLiteral("state")).toUtf8());
  qputenv("VARELUNE_CD_IMAGES", image.cuePath.toUtf8());
  varelune::cdrom::rescanDriveTable();
  const varelune::Status loaded = varelune::loadBassLibraries(testing_support::buildDir());
  ASSERT_TRUE(loaded.ok()) << loaded.message;

  {
    // The window lives in this inner block so that it is destroyed before the audio libraries are
    // unloaded below.
    frmConvert window;
    window.Form_Load();
    window.show();
    QWidget *cmdEQ = window.findChild<QWidget *>(QStringLiteral("CmdEQ"));
    auto *picEQ = window.findChild<QFrame *>(QStringLiteral("PicEQ"));
    ASSERT_NE(cmdEQ, nullptr);
    ASSERT_NE(picEQ, nullptr);
    QTest::mouseClick(cmdEQ, Qt::LeftButton);
    auto *power = window.findChild<QCheckBox *>(QStringLiteral("EQPower"));
    ASSERT_NE(power, nullptr);
    QTest::mouseClick(power, Qt::LeftButton);
    EXPECT_TRUE(power->isChecked());
    auto *presets = window.findChild<QComboBox *>(QStringLiteral("ComEQSet"));
    ASSERT_NE(presets, nullptr);
    // findText gives -1 when no item has that text, which clears the selection; setCurrentIndex
    // does not emit activated, so the signal is emitted by hand to run the handler that a user's
    // pick would.
    presets->setCurrentIndex(presets->findText(QStringLiteral("Rock")));
    emit presets->activated(presets->currentIndex());
    // Lets pending show and layout events run before visibility and geometry are checked.
    QApplication::processEvents();
    EXPECT_TRUE(picEQ->isVisible());
    EXPECT_GT(window.CDDrive->count(), 0);

    // Nothing of the panel is cut: every control inside it, every text fits.
    for (QWidget *child : picEQ->findChildren<QWidget *>()) {
      if (!child->isVisibleTo(picEQ)) continue;
      EXPECT_TRUE(picEQ->rect().contains(child->geometry())) << child->objectName().toStdString();
    }
    // A label whose preferred width exceeds its actual width would show its text cut.
    for (QLabel *label : picEQ->findChildren<QLabel *>())
      EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
    for (QAbstractButton *button : picEQ->findChildren<QAbstractButton *>())
      EXPECT_LE(button->fontMetrics().height(), button->height())
          << button->objectName().toStdString();
    // The whole panel must also lie inside Frm1's rectangle.
    EXPECT_TRUE(window.Frm1->rect().contains(picEQ->geometry()));

    const QString shots = testing_support::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    // grab renders the window into a pixmap, so the picture does not depend on a real screen.
    EXPECT_TRUE(window.grab().save(shots + QStringLiteral("/frmConvert-equaliser.png")));
    bool cancel = false;
    // cancel starts false and is passed by reference to the unload handler.
    window.Form_Unload(cancel);
  }
  varelune::unloadBassLibraries();
}

}  // namespace
