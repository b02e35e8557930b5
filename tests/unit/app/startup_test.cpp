/*
 * Checks two startup behaviours. After Qt's translations are installed for zh_TW, the Cancel and
 * Open buttons of a non-native file dialog carry CJK text. The main window, once shown and
 * exposed, has its frame centred on the screen's available area.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "app/qttranslations.h"
#include "mainwindow/frmmain.h"

using varelune::mainwindow::FrmMain;

namespace {

// True when any character falls in U+4E00 to U+9FFF; an empty string gives false. This checks that
// text was translated without pinning its exact wording.
bool hasCjk(const QString &text) {
  for (QChar c : text)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

TEST(Startup, QtDialogsSpeakTheLocale) {
  ASSERT_TRUE(varelune::app::installQtTranslations(*qApp, QLocale(QStringLiteral("zh_TW"))));
  QFileDialog dialog(nullptr, QString(), QString());
  // The non-native dialog is built from Qt widgets, so findChild can reach its button box.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const auto *buttons = dialog.findChild<QDialogButtonBox *>();
  ASSERT_NE(buttons, nullptr);
  const QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(hasCjk(cancel->text())) << cancel->text().toStdString();
  const QPushButton *open = buttons->button(QDialogButtonBox::Open);
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(hasCjk(open->text())) << open->text().toStdString();
}

TEST(Startup, MainWindowOpensCentred) {
  FrmMain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // availableGeometry leaves out panels and docks, and frameGeometry includes the decoration. For
  // example, a centre 12 pixels right and 20 pixels down gives a Manhattan length of 32, which is
  // within 40.
  const QPoint screen = window.screen()->availableGeometry().center();
  const QPoint centre = window.frameGeometry().center();
  // The frame the window manager adds may shift it by its own size.
  EXPECT_LE((centre - screen).manhattanLength(), 40)
      << centre.x() << "," << centre.y() << " vs " << screen.x() << "," << screen.y();
}

}  // namespace
