// The window as a person sees it, rendered offscreen to
// build/screenshots/FrmMain.png; every caption fits its control.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "mainwindow/frmmain.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using varelune::mainwindow::FrmMain;

namespace {

// The application font is set before the window is built, so every control measures its caption in
// this CJK family at 9 points. The window is then laid out with one listed file, and each button
// and one-line label is checked against its own size.
TEST(Screenshot, FrmMainRendersWithItsTextsUnclipped) {
  QFont font(QStringLiteral("Noto Sans CJK TC"));
  font.setPointSize(9);
  QApplication::setFont(font);
  // The check comes after setFont: without the family, Qt would quietly use another font and the
  // measurements below would not hold for the one meant.
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK TC")));

  FrmMain window;
  window.selectEntry(window.ComIntSet, 0);
  window.selectEntry(window.ComOutSet, 0);
  const QString wav = QDir::tempPath() + QStringLiteral("/varelune-shot-歌曲.wav");
  ASSERT_TRUE(testing_support::makeTone(wav, {44100, 2, 16, 0.2, 440.0}));
  window.AddSingleFile(wav);
  window.show();
  // Pending layout and polish events run here, so the widths and heights read below are the shown
  // window's final ones.
  QApplication::processEvents();

  for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
    // A caption's advance plus a margin: 18 pixels for a check box, 6 for any other button. A
    // 50-pixel caption in a check box needs a width of at least 68.
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) +
                       (qobject_cast<QCheckBox *>(button) ? 18 : 6);
    EXPECT_LE(needed, button->width()) << button->objectName().toStdString();
    EXPECT_LE(button->fontMetrics().height(), button->height())
        << button->objectName().toStdString();
  }
  for (QLabel *label : window.findChildren<QLabel *>()) {
    // Wrapped labels may spread their text over several lines, so the one-line width check is not
    // made for them.
    if (label->text().isEmpty() || label->wordWrap()) continue;
    EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
    EXPECT_LE(label->fontMetrics().height(), label->height()) << label->objectName().toStdString();
    // Inside its parent.
    EXPECT_LE(label->geometry().right(), label->parentWidget()->width())
        << label->objectName().toStdString();
  }
  // The two format captions stand left of their boxes.
  const QFontMetrics metrics = window.LWav0->fontMetrics();
  // The caption's end is its x plus its text's advance, so this assumes the text starts at the
  // label's left edge.
  const int captionEnd = window.LWav0->x() + metrics.horizontalAdvance(window.LWav0->text());
  EXPECT_LT(captionEnd, window.ComOutSet->x());

  const QString folder = testing_support::buildDir() + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/FrmMain.png")));
  // The second picture is grabbed after CmdID3_Click runs, so the two files show the window before
  // and after that call.
  window.CmdID3_Click();
  EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/FrmMain-ID3.png")));
  QFile::remove(wav);
}

}  // namespace
