#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "mainwindow/frmmain.h"

using varelune::mainwindow::FrmMain;

namespace {

// The control that would take a click at the centre of `control`.
QWidget *hitAtCentre(QWidget &window, QWidget *control) {
  const QPoint centre = control->mapTo(&window, control->rect().center());
  return window.childAt(centre);
}

// `behind`: a panel that lies behind another by design (its controls are
// not drawn).
void expectEveryControlTakesItsClicks(QWidget &window, const QWidget *behind) {
  QList<QWidget *> controls;
  for (QWidget *w : window.findChildren<QWidget *>())
    if ((qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractButton *>(w) ||
         qobject_cast<QLineEdit *>(w)) &&
        w->isVisibleTo(&window) && w->window() == &window && !(behind && behind->isAncestorOf(w)))
      controls << w;
  ASSERT_GT(controls.size(), 10);
  for (QWidget *control : controls) {
    QWidget *hit = hitAtCentre(window, control);
    EXPECT_TRUE(hit == control || control->isAncestorOf(hit))
        << control->objectName().toStdString() << " is covered by "
        << (hit ? hit->objectName().toStdString() : std::string("nothing"));
  }
}

TEST(MainWindowClicks, EveryBoxAndButtonTakesClicksWhereDrawn) {
  FrmMain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (int target : {0, 3, 7}) {
    SCOPED_TRACE(target);
    window.selectEntry(window.ComOutSet, target);
    // The options panel FmWav2 lies in front of the ID3 panel.
    expectEveryControlTakesItsClicks(window, window.FrmID3);
  }
  // The ID3 panel open instead.
  window.selectEntry(window.ComOutSet, 0);
  window.CmdID3_Click();
  expectEveryControlTakesItsClicks(window, nullptr);
}

TEST(MainWindowClicks, SourceBoxOpensFromItsMiddle) {
  FrmMain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QWidget *hit = hitAtCentre(window, window.ComIntSet);
  ASSERT_NE(hit, nullptr);
  QTest::mouseClick(
      hit, Qt::LeftButton, {},
      hit->mapFrom(&window, window.ComIntSet->mapTo(&window, window.ComIntSet->rect().center())));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.ComIntSet->view()->isVisible(); }, 5000));
  window.ComIntSet->hidePopup();
}

}  // namespace
