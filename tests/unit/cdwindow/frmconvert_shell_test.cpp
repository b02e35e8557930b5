// The CD window without a disc: its controls, tabs, select-all, and that it
// closes only through its quit button.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "cdwindow/frmconvert.h"
#include "controls/velslider.h"

using varelune::cdwindow::frmConvert;
using varelune::controls::velSlider;

namespace {

// Checks the designed controls of a window with no disc, looked up by object name. A name such as
// "LabCD(0)" must match literally.
TEST(CdWindowShell, EveryDesignedControlIsFoundByName) {
  frmConvert window;
  for (const char *name :
       {"TabMain",    "Frm1",           "Frm2",      "LabCD(0)",   "CDDrive",       "LvCD",
        "CmdPrevTrk", "CmdPlay",        "CmdPauRes", "CmdStop",    "CmdNextTrk",    "CmdSelectAll",
        "filetimer",  "CmdLoadServers", "CmdFreeDB", "CmdConvert", "CmdConvertWma", "CmdQuit",
        "EncProg",    "LabCD(14)",      "LabCD(15)", "txtServer",  "txtEmail",      "lstInterfaces",
        "chkFuzzy",   "chkRWFlags",     "ImageList1"})
    EXPECT_NE(window.findChild<QObject *>(QString::fromUtf8(name)), nullptr) << name;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Varelune 2005"));
  EXPECT_EQ(window.size(), QSize(454, 460));
  EXPECT_EQ(window.CmdQuit->text(), QStringLiteral("離 開"));
  EXPECT_EQ(window.CmdQuit->toolTip(), QStringLiteral("結束 CD 音軌轉換"));
  EXPECT_EQ(window.CmdLoadServers->text(), QStringLiteral("伺服器清單"));
  EXPECT_EQ(window.CmdFreeDB->text(), QStringLiteral("專輯搜尋"));
  EXPECT_EQ(window.CmdConvert->text(), QStringLiteral("開 始 轉 換"));
  // The WMA convert button sits exactly where the convert button does.
  EXPECT_EQ(window.CmdConvertWma->geometry(), window.CmdConvert->geometry());
  EXPECT_EQ(window.LvCD->headerItem()->text(0), QStringLiteral("歌曲名稱"));
  EXPECT_EQ(window.LvCD->headerItem()->text(1), QStringLiteral("時間"));
  EXPECT_EQ(window.LvCD->toolTip(), QStringLiteral("點兩下可播放音樂，點一下可以更改專輯內容"));
  EXPECT_EQ(window.CmdPrevTrk->toolTip(), QStringLiteral("上一首"));
  EXPECT_EQ(window.CmdNextTrk->toolTip(), QStringLiteral("下一首"));
  // filetimer fires once a second.
  EXPECT_EQ(window.filetimer->interval(), 1000);
  // The lookup settings lie below the visible area.
  for (QWidget *hidden :
       {static_cast<QWidget *>(window.txtServer), static_cast<QWidget *>(window.lstInterfaces),
        static_cast<QWidget *>(window.chkFuzzy)})
    EXPECT_GE(hidden->y(), window.height()) << hidden->objectName().toStdString();
  // Fuzzy matching starts ticked, and the interface list holds four entries.
  EXPECT_TRUE(window.chkFuzzy->isChecked());
  EXPECT_EQ(window.lstInterfaces->count(), 4);
}

// Every slider of the window, the equaliser's bands included, reaches a
// screen reader as a named slider with its value.
TEST(CdWindowShell, EverySliderIsNamedWithItsValueForAScreenReader) {
  // All 13 velSlider children, the equaliser bands among them, must expose an accessible
  // interface. Each must report the Slider role, a non-empty name, and a current and maximum value
  // equal to its own value() and max().
  frmConvert window;
  const QList<velSlider *> sliders = window.findChildren<velSlider *>();
  EXPECT_EQ(sliders.size(), 13);
  QSet<QString> names;
  for (velSlider *slider : sliders) {
    const std::string control = slider->objectName().toStdString();
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(reader, nullptr) << control;
    EXPECT_EQ(reader->role(), QAccessible::Slider) << control;
    const QString name = reader->text(QAccessible::Name);
    EXPECT_FALSE(name.isEmpty()) << control;
    names.insert(name);
    ASSERT_NE(reader->valueInterface(), nullptr) << control;
    EXPECT_EQ(reader->valueInterface()->currentValue().toInt(), slider->value()) << control;
    EXPECT_EQ(reader->valueInterface()->maximumValue().toInt(), slider->max()) << control;
  }
  // Names must all differ: the set is as large as the slider list.
  EXPECT_EQ(names.size(), sliders.size());
  // The value text is the number itself, 30 for Vel2.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window.Vel2)->text(QAccessible::Value),
            QStringLiteral("30"));
}

TEST(CdWindowShell, TheLookupBoxesStartWithAServerAndAnAddress) {
  frmConvert window;
  EXPECT_EQ(window.txtServer->text(), QStringLiteral("gnudb.gnudb.org"));
  // An address the control takes: an "@", a letter or digit, a "." after it.
  const QString email = window.txtEmail->text();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[^@\\s]+@[A-Za-z0-9][^@\\s]*\\.[a-z]+$"))
                  .match(email)
                  .hasMatch())
      << email.toStdString();
}

// The four disc commands start disabled, and only the quit button is usable.
TEST(CdWindowShell, CommandsAreOffUntilADiscIsRead) {
  frmConvert window;
  for (QPushButton *b :
       {window.CmdLoadServers, window.CmdFreeDB, window.CmdConvert, window.CmdConvertWma})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(window.CmdQuit->isEnabled());
}

TEST(CdWindowShell, TabsShowOnePageEach) {
  frmConvert window;
  // The window must be shown, because isVisible is false under a hidden parent. The two pages
  // share one geometry, and the tab index decides which one shows.
  window.show();
  EXPECT_TRUE(window.Frm1->isVisible());
  EXPECT_FALSE(window.Frm2->isVisible());
  EXPECT_EQ(window.Frm1->geometry(), window.Frm2->geometry());
  window.TabMain->setCurrentIndex(1);
  EXPECT_FALSE(window.Frm1->isVisible());
  EXPECT_TRUE(window.Frm2->isVisible());
  window.TabMain->setCurrentIndex(0);
  EXPECT_TRUE(window.Frm1->isVisible());
  EXPECT_FALSE(window.Frm2->isVisible());
  EXPECT_EQ(window.TabMain->tabText(0), QStringLiteral("主畫面"));
  EXPECT_EQ(window.TabMain->tabText(1), QStringLiteral("壓縮設定"));
}

TEST(CdWindowShell, SelectAllTicksThenUnticksEveryTrack) {
  frmConvert window;
  // Three checkable tracks with only the middle one ticked, so the first click starts from a mixed
  // state.
  for (int t = 0; t < 3; ++t) {
    auto *item = new QTreeWidgetItem(window.LvCD);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, t == 1 ? Qt::Checked : Qt::Unchecked);
  }
  const auto ticked = [&] {
    int n = 0;
    for (int i = 0; i < window.LvCD->topLevelItemCount(); ++i)
      n += window.LvCD->topLevelItem(i)->checkState(0) == Qt::Checked;
    return n;
  };
  // From a mixed state the first click ticks all and relabels the button to unselect. The second
  // click unticks all and restores the label.
  window.CmdSelectAll->click();
  EXPECT_EQ(ticked(), 3);
  EXPECT_EQ(window.CmdSelectAll->text(), QStringLiteral("全 否"));
  window.CmdSelectAll->click();
  EXPECT_EQ(ticked(), 0);
  EXPECT_EQ(window.CmdSelectAll->text(), QStringLiteral("全 選"));
}

TEST(CdWindowShell, ClosesOnlyThroughItsQuitButton) {
  frmConvert window;
  // Form_Load runs before exec. The zero-delay timer then runs the checks inside exec's event
  // loop, where the dialog is modal.
  window.Form_Load();
  bool closed = false;
  QObject::connect(&window, &QDialog::finished, [&] { closed = true; });
  QTimer::singleShot(0, [&] {
    // The caption has no close box.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    // close() returns false, meaning the close request is refused. Escape and a direct reject()
    // must not finish the dialog either.
    EXPECT_FALSE(window.close());  // the close box or Alt+F4
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &escape);
    static_cast<QDialog &>(window).reject();
    QApplication::processEvents();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window.isVisible());
    // Only this click may end exec and emit finished.
    window.CmdQuit->click();
  });
  // Ends exec after ten seconds if the quit button does not, so the test fails instead of hanging.
  QTimer::singleShot(10000, [&] { window.done(QDialog::Rejected); });  // a broken quit
  window.exec();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(window.isVisible());
  // Quitting also stops the one-second filetimer.
  EXPECT_FALSE(window.filetimer->isActive());
}

}  // namespace
