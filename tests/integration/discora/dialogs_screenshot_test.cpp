// The three dialogs as a person sees them, rendered offscreen to
// build/screenshots/; every caption fits its control.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "discora/dialogs/chooserdialogs.h"
#include "discora/dialogs/frmsubmitinfo.h"
#include "discora/dialogs/limitededits.h"
#include "discora/dialogs/sitelist.h"
#include "discora/librarystate.h"
#include "tests/support/modaldriver.h"
#include "tests/support/paths.h"

namespace varelune::discora {
namespace {

// For each visible button, the caption width without its '&' mnemonic marker, plus 18 px for a
// radio button's indicator or 6 px otherwise, must fit the width; a 60 px caption on a radio
// button needs 78 px. The button must also lie inside its parent and be as tall as a line of its
// font.
void expectTextsFit(QDialog &window) {
  for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
    if (!button->isVisible()) continue;
    const int needed = button->fontMetrics().horizontalAdvance(button->text().remove(u'&')) +
                       (qobject_cast<QRadioButton *>(button) ? 18 : 6);
    EXPECT_LE(needed, button->width()) << button->objectName().toStdString();
    EXPECT_LE(button->geometry().right(), button->parentWidget()->width())
        << button->objectName().toStdString();
    EXPECT_LE(button->fontMetrics().height(), button->height())
        << button->objectName().toStdString();
  }
  for (QLabel *label : window.findChildren<QLabel *>()) {
    // Empty labels are skipped, since they show nothing that could be cut off.
    if (label->text().isEmpty()) continue;
    // sizeHint covers the whole text, including any line breaks.
    EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
    EXPECT_LE(label->fontMetrics().height(), label->height()) << label->objectName().toStdString();
    EXPECT_LE(label->geometry().right(), label->parentWidget()->width())
        << label->objectName().toStdString();
  }
  for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
    // The glyphs of the text fit the box's height.
    if (edit->text().isEmpty()) continue;
    // tightBoundingRect measures the drawn glyphs rather than the font's line height, so CJK
    // glyphs are checked against the box's inner height.
    EXPECT_LE(edit->fontMetrics().tightBoundingRect(edit->text()).height(),
              edit->contentsRect().height())
        << edit->objectName().toStdString();
  }
}

// Writes <build>/screenshots/<name>.png, creating the folder on the first call.
void save(QDialog &window, const QString &name) {
  const QString folder = testing_support::buildDir() + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(window.grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

class DialogScreenshots : public ::testing::Test {
 protected:
  // Sets the application font to the CJK family at 9 pt. The assertion then stops the test when
  // that family is not installed, since Qt would silently substitute another font and the sizes
  // would mean nothing.
  void SetUp() override {
    QFont font(QStringLiteral("Noto Sans CJK TC"));
    font.setPointSize(9);
    QApplication::setFont(font);
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK TC")));
    libraryState() = LibraryState{};
  }
  void TearDown() override { libraryState() = LibraryState{}; }
};

// Every tab-separated part of every row in a cell at least as wide and as
// high as its text, inside its row and the list, no two cells overlapping,
// and no horizontal scroll bar.
void expectColumnsReadable(QDialog &window) {
  auto *list = window.findChild<QListWidget *>(QStringLiteral("lstList"));
  ASSERT_NE(list, nullptr);
  // A zero maximum shows that nothing overflows sideways, even while the bar is hidden.
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
  // The cells come from the list's own delegate, so they are measured the way it draws them.
  auto *delegate = qobject_cast<SiteListDelegate *>(list->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  const QFontMetrics metrics(list->font());
  for (int row = 0; row < list->count(); ++row) {
    const QModelIndex index = list->model()->index(row, 0);
    const QStringList parts = list->item(row)->text().split(u'\t');
    const QList<QRect> cells = delegate->cellRects(list->visualRect(index), index);
    // A row without tabs, such as "site.only.example.org", has one part and so needs one cell.
    ASSERT_EQ(cells.size(), parts.size()) << row;
    for (qsizetype i = 0; i < parts.size(); ++i) {
      const std::string what = parts[i].toStdString();
      EXPECT_GE(cells[i].width(), metrics.horizontalAdvance(parts[i])) << what;
      // Drawn whole: eliding goes by the fractional width.
      EXPECT_EQ(metrics.elidedText(parts[i], Qt::ElideRight, cells[i].width()), parts[i]) << what;
      EXPECT_GE(cells[i].height(), metrics.height()) << what;
      EXPECT_TRUE(list->visualRect(index).contains(cells[i])) << what;
      EXPECT_GE(cells[i].left(), 0) << what;
      // right() is inclusive, so the last pixel column of the viewport is width - 1.
      EXPECT_LE(cells[i].right(), list->viewport()->width() - 1) << what;
      // Each cell is checked against every earlier one, so each pair is tested once.
      for (qsizetype j = 0; j < i; ++j) EXPECT_FALSE(cells[i].intersects(cells[j])) << what;
    }
  }
}

TEST_F(DialogScreenshots, ServerChooser) {
  // Covers a numeric host with a port, a description with a comma, a CJK description and a row
  // with only a site.
  const QStringList rows = {
      QStringLiteral("gnudb.gnudb.org\tN000.00\tW000.00\t Random gnudb server"),
      QStringLiteral("127.0.0.1:8080\tN000.00\tW000.00\t Probe server one"),
      QStringLiteral("mirror.example.org\tN037.47\tW122.26\t Mirror, Second site"),
      QString::fromUtf8("cddb.example.tw\tN025.03\tE121.56\t 台北 鏡像站 第二"),
      QStringLiteral("site.only.example.org"),
  };
  // Each of the three languages gets a fresh dialog, its own checks and its own screenshot.
  for (qint32 language : {0, 1, 2}) {
    libraryState().currentLanguage = language;
    frmServerSites chooser;
    for (const QString &row : rows) chooser.AddItem(row);
    // Runs once the chooser is shown; closing it ends GetSelection below.
    testing_support::whenShown("frmServerSites", std::function<void(QDialog &)>([&](QDialog &w) {
                                 expectTextsFit(w);
                                 expectColumnsReadable(w);
                                 save(w, QStringLiteral("frmServerSites-%1").arg(language));
                                 w.close();
                               }));
    // Shows the chooser modally and returns after the callback closes it.
    chooser.GetSelection();
  }
}

TEST_F(DialogScreenshots, MatchChooser) {
  for (qint32 language : {0, 1, 2}) {
    libraryState().currentLanguage = language;
    frmFuzzyMatch chooser;
    chooser.AddItem(QString::fromUtf8("周杰倫 / 葉惠美"));
    chooser.AddItem(QStringLiteral("Various Artists / Greatest Hits"));
    testing_support::whenShown("frmFuzzyMatch", std::function<void(QDialog &)>([&](QDialog &w) {
                                 expectTextsFit(w);
                                 save(w, QStringLiteral("frmFuzzyMatch-%1").arg(language));
                                 w.close();
                               }));
    // Returns after the callback closes the dialog.
    chooser.GetSelection(true);
  }
}

TEST_F(DialogScreenshots, SubmissionEditor) {
  for (qint32 language : {0, 1, 2}) {
    libraryState().currentLanguage = language;
    frmSubmitInfo editor;
    SubmitInfoWindow &form = editor.form();
    // Mixed CJK and Latin texts, plus a two-line note, test line heights in every field.
    form.strArtist->setText(QString::fromUtf8("周杰倫 Jay Chou"));
    form.strAlbum->setText(QString::fromUtf8("葉惠美"));
    form.strYear->setText(QStringLiteral("2003"));
    form.cboGenre->setEditText(QStringLiteral("Pop"));
    form.strNotes->setText(QString::fromUtf8("第一行 notes\nsecond line"));
    form.lstList->addItem(QString::fromUtf8("以父之名"));
    form.lstList->addItem(QStringLiteral("Mine Mine"));
    form.lstList->addItem(QString::fromUtf8("晴天 Sunny Day"));
    testing_support::whenShown<SubmitInfoWindow>("frmSubmitInfo", [&](SubmitInfoWindow &w) {
      // The category box is enabled and set to its first entry so its text is measured and drawn.
      w.cboCategory->setEnabled(true);
      w.cboCategory->setCurrentIndex(0);
      expectTextsFit(w);
      save(w, QStringLiteral("frmSubmitInfo-%1").arg(language));
      w.cmdCancel->click();
    });
    // Four offsets give three tracks, as many as the three titles above.
    editor.SubmitData(QStringLiteral("150 15150 30150 45150"), QStringLiteral("0a0b0c03"),
                      QStringLiteral("Varelune 2005"), 1);
  }
}

}  // namespace
}  // namespace varelune::discora
