// The CD window as a person sees it with a disc listed, rendered offscreen
// to build/screenshots/frmConvert.png; every caption fits its control.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "tests/integration/cdwindow/cdwindow_fixture.h"
#include "tests/support/paths.h"

using namespace cdwindow_testing;

namespace {

// Checks three things: each visible button and label is wide and tall enough for its text, and
// each visible direct child of the window lies inside it.
void expectNothingClipped(const QWidget &window) {
  for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
    // Buttons placed below the window's bottom edge are out of view on purpose, so they are
    // skipped.
    if (!button->isVisibleTo(&window) || button->y() >= window.height()) continue;
    // Needed width is the text's advance plus an allowance: 18 px for a check box's indicator, 6
    // px otherwise, and 16 more for an icon; e.g. a 60 px checkbox caption without icon needs 78
    // px.
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) +
                       (qobject_cast<QCheckBox *>(button) ? 18 : 6) +
                       (button->icon().isNull() ? 0 : 16);
    EXPECT_LE(needed, button->width()) << button->objectName().toStdString();
    EXPECT_LE(button->fontMetrics().height(), button->height())
        << button->objectName().toStdString();
  }
  for (QLabel *label : window.findChildren<QLabel *>()) {
    if (label->text().isEmpty() || !label->isVisibleTo(&window)) continue;
    const std::string name = label->objectName().toStdString();
    // A wrapping label is judged by the height it needs at its current width; any other label by
    // its size hint and one line of font height.
    if (label->wordWrap()) {
      EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
    } else {
      EXPECT_LE(label->sizeHint().width(), label->width()) << name;
      EXPECT_LE(label->fontMetrics().height(), label->height()) << name;
    }
    EXPECT_LE(label->geometry().right(), label->parentWidget()->width()) << name;
    EXPECT_LE(label->geometry().bottom(), label->parentWidget()->height()) << name;
  }
  // Every visible control inside the window.
  for (QWidget *w : window.findChildren<QWidget *>()) {
    // Only direct children are compared with the window, since nested widgets have geometry
    // relative to their own parent.
    if (!w->isVisibleTo(&window) || w->parentWidget() != &window) continue;
    if (w->y() >= window.height()) continue;  // the lookup settings, by design
    EXPECT_LE(w->geometry().right(), window.width()) << w->objectName().toStdString();
    EXPECT_LE(w->geometry().bottom(), window.height()) << w->objectName().toStdString();
  }
}

TEST(CdWindowScreenshot, ADiscListedRendersUnclipped) {
  QFont font(QStringLiteral("Noto Sans CJK TC"));
  font.setPointSize(9);
  QApplication::setFont(font);
  // Checked after setting the font because QFont silently falls back when a family is missing;
  // this proves the CJK face is installed.
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK TC")));

  auto window = openWindow(discs().plainDrive);
  ASSERT_EQ(window->LvCD->topLevelItemCount(), 3);
  // Names as a lookup gives them.
  window->setTrackText(0, QStringLiteral("月亮代表我的心"));
  window->setTrackText(1, QStringLiteral("甜蜜蜜"));
  window->LvCD->topLevelItem(0)->setCheckState(0, Qt::Checked);
  window->show();
  // Lets show and layout events run so the geometry measured below is final.
  QApplication::processEvents();
  expectNothingClipped(*window);
  // The track names fit their column.
  const QFontMetrics metrics = window->LvCD->fontMetrics();
  // The 40 px leaves room for the check box and padding beside the longest track name.
  EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("月亮代表我的心")) + 40,
            window->LvCD->columnWidth(0));
  EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("00:00:00")), window->LvCD->columnWidth(1));

  const QString folder = testing_support::buildDir() + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/frmConvert.png")));
  // The second tab is grabbed too, then the first restored.
  window->TabMain->setCurrentIndex(1);
  EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/frmConvert-options.png")));
  window->TabMain->setCurrentIndex(0);
}

}  // namespace
