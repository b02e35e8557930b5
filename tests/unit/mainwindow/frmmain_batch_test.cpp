/*
 * Tests the batch list of FrmMain: adding files through the add dialog, by drop and through
 * AddSingleFile, removing them with the buttons and the Delete key, the striped background and the
 * header's measurements. Because the add dialog is modal and the button click blocks until it
 * closes, each dialog test first queues a zero-delay timer whose lambda finds the open dialog,
 * inspects or fills it, and closes it. Each BatchList test gets its own temporary folder and a
 * fresh window, and writes its files there. Choosing a different source format empties the list,
 * and the drop test relies on that between its rounds.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include "drivers/formats.h"
#include "encoding/formattables.h"
#include "mainwindow/frmmain.h"
#include "tests/support/fixtures.h"

using varelune::mainwindow::FrmMain;

namespace {

class BatchList : public ::testing::Test {
 protected:
  // Writes the bytes to a file named `name` in the test's folder and returns the full path; the
  // default 2048 bytes are what the size column shows as "2 KB".
  QString file(const QString &name, const QByteArray &bytes = QByteArray(2048, 'x')) {
    const QString path = dir.path() + QLatin1Char('/') + name;
    testing_support::writeFile(path, bytes);
    return path;
  }
  // Declared before the window, so the folder is deleted only after the window is destroyed.
  QTemporaryDir dir;
  FrmMain window;
};

// All three actions at once, so the list itself has to pick the one it accepts.
constexpr Qt::DropActions kFileManager = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// The add-files button: the dialog offers the source format once, in any
// letter case, and every file chosen in it is listed.
TEST_F(BatchList, TheAddDialogListsEveryChosenFile) {
  // Position 1 sets the dialog's filter to the APE extension checked below.
  window.selectEntry(window.ComIntSet, 1);  // APE
  const QString first = file(QStringLiteral("b.APE"));
  const QString second = file(QStringLiteral("a.ape"));
  // A file of another type in the same folder, which must not end up in the list.
  file(QStringLiteral("c.wav"));
  window.strLastFolder = dir.path();
  QStringList filters;
  QString shownFolder;
  // Queued before the click: the modal dialog's own event loop runs the timer, so the lambda sees
  // the dialog while it is open.
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    shownFolder = dialog->directory().absolutePath();
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    // The names are given as b then a, so the rows must keep that order rather than sort
    // alphabetically.
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("\"b.APE\" \"a.ape\""));
    static_cast<QDialog *>(dialog)->accept();
  });
  window.CmdWavFiles->click();
  // One filter entry, although the folder holds both "APE" and "ape" spellings.
  EXPECT_EQ(filters, QStringList{QString::fromUtf8("Ape 檔案 (*.Ape)")});
  EXPECT_EQ(shownFolder, QDir(dir.path()).absolutePath());
  ASSERT_EQ(window.rowCount(), 2);
  EXPECT_EQ(window.itemText(0), first);
  EXPECT_EQ(window.itemText(1), second);
  // After an accepted add, the remembered folder ends in a slash.
  EXPECT_EQ(window.strLastFolder, dir.path() + QLatin1Char('/'));
  EXPECT_TRUE(window.CmdWavStart->isEnabled());

  // Cancelled: nothing is added and the folder stays.
  window.strLastFolder = dir.path() + QStringLiteral("/none/");
  // Checks for the dialog instead of asserting, so a missing dialog leaves the click to return on
  // its own.
  QTimer::singleShot(0, [] {
    if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
      dialog->reject();
  });
  window.CmdWavFiles->click();
  EXPECT_EQ(window.rowCount(), 2);
  // A cancel leaves the folder untouched, even one that does not exist.
  EXPECT_EQ(window.strLastFolder, dir.path() + QStringLiteral("/none/"));
}

// Names typed or pasted into the dialog's name field, as the user does it
// once the dialog shows its folder: every named file is listed, in the
// typed order, also one that the dialog's type filter hides.
TEST_F(BatchList, EveryNameTypedOrPastedIntoTheDialogIsListed) {
  // The order is not sorted, and "other.mp3" is hidden by the WAV filter. 5.wav is never named, so
  // it must not appear.
  const QStringList names{QStringLiteral("3.wav"), QStringLiteral("1.wav"),
                          QStringLiteral("other.mp3"), QStringLiteral("2.wav")};
  for (const QString &name : names) file(name);
  file(QStringLiteral("5.wav"));
  QString typed;
  // Builds "3.wav" "1.wav" "other.mp3" "2.wav"; the chop removes the space after the last quote.
  for (const QString &name : names) typed += QLatin1Char('"') + name + QStringLiteral("\" ");
  typed.chop(1);
  enum class Entry { Typed, Pasted };
  for (const Entry entry : {Entry::Typed, Entry::Pasted}) {
    SCOPED_TRACE(entry == Entry::Typed ? "typed" : "pasted");
    // Empties the list so the pasted round starts from no rows.
    window.CmdWavAll2_Click();
    window.strLastFolder = dir.path();
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
      ASSERT_NE(name, nullptr);
      ASSERT_NE(list, nullptr);
      // The folder's WAV files are shown before the user types.
      for (int i = 0; i < 200 && list->model()->rowCount(list->rootIndex()) < 4; ++i)
        QTest::qWait(10);
      // The window must be active and the field focused, or the key clicks do not reach the field.
      QApplication::setActiveWindow(dialog);
      name->setFocus();
      if (entry == Entry::Typed) {
        for (const QChar c : typed) {
          // One key click per character, quotes and spaces included, with a short wait so the
          // dialog's completer can react.
          QTest::keyClick(name, c.toLatin1());
          QTest::qWait(5);
        }
      } else {
        QApplication::clipboard()->setText(typed);
        name->paste();
        QTest::qWait(50);
      }
      // The whole text must have arrived before Return submits it.
      ASSERT_EQ(name->text(), typed);
      QTest::keyClick(name, Qt::Key_Return);
      // A dialog still open would hang the test: close it, the check fails.
      if (dialog->isVisible()) dialog->reject();
    });
    window.CmdWavFiles->click();
    QStringList listed;
    // Column 1 holds the bare file name, so this compares against the typed names in their typed
    // order.
    for (int row = 0; row < window.rowCount(); ++row) listed << window.subItem1(row);
    EXPECT_EQ(listed, names);
  }
}

// A drop of each source format: what the list takes and what it refuses.
TEST_F(BatchList, DropTakesOnlyTheSourceFormatsExtension) {
  const auto sources = varelune::drivers::sourceFormats();
  // Each source format position in turn; selecting a new one empties the list, so every round
  // starts from zero rows.
  for (int position = 0; position < static_cast<int>(sources.size()); ++position) {
    SCOPED_TRACE(position);
    window.selectEntry(window.ComIntSet, position);
    const QString ext = varelune::drivers::lowerExtension(sources[static_cast<size_t>(position)]);
    const QString upper = file(QStringLiteral("SONG.") + ext.toUpper());
    const QString lower = file(QStringLiteral("song.") + ext);
    // The extension here is "bak", so this file is refused along with the one without an
    // extension.
    const QString wrong = file(QStringLiteral("song.") + ext + QStringLiteral(".bak"));
    const QString none = file(QStringLiteral("noextension"));
    // The two refused files sit between the accepted ones, so the rows show that only upper and
    // lower were taken, in drop order.
    window.LvEn_OLEDragDrop({upper, wrong, lower, none}, kFileManager);
    ASSERT_EQ(window.rowCount(), 2);
    EXPECT_EQ(window.itemText(0), upper);
    EXPECT_EQ(window.itemText(1), lower);
    EXPECT_EQ(window.subItem1(0), QStringLiteral("SONG.") + ext.toUpper());
    // Column 2 shows the 2048-byte file as "2 KB".
    EXPECT_EQ(window.LvEn->topLevelItem(0)->text(2), QStringLiteral("2 KB"));
    EXPECT_TRUE(window.CmdWavStart->isEnabled());
  }
}

TEST_F(BatchList, RealDropIsACopyAndLeavesTheFileInPlace) {
  window.selectEntry(window.ComIntSet, 4);  // FLAC
  const QString path = file(QStringLiteral("take.flac"));
  const QByteArray before = testing_support::readFile(path);
  // Shown and laid out so that the point (20, 20) falls inside the list's viewport.
  window.resize(window.size());
  window.show();
  QApplication::processEvents();

  const auto drop = [&](Qt::DropActions offered) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The drag over the list, through the real event path.
    QDragEnterEvent enter(QPoint(20, 20), offered, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(window.LvEn->viewport(), &enter);
    // An enter that is not accepted counts as ignored.
    const Qt::DropAction entered = enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
    QDropEvent event(QPointF(20, 20), offered, &data, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    // The drop goes to the handler directly, with the same offered actions as the enter.
    window.LvEn_DropEvent(&event);
    const Qt::DropAction dropped = event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    // The action chosen on entering must match the one taken on dropping, so the drag feedback
    // matches the result.
    EXPECT_EQ(entered, dropped);
    return dropped;
  };
  // With only a move offered, both enter and drop are refused and nothing is added.
  EXPECT_EQ(drop(Qt::MoveAction), Qt::IgnoreAction);  // not offered a copy: refused
  EXPECT_EQ(window.rowCount(), 0);
  // Offered all three, the list chooses copy.
  EXPECT_EQ(drop(kFileManager), Qt::CopyAction);
  EXPECT_EQ(window.rowCount(), 1);
  EXPECT_EQ(drop(Qt::CopyAction), Qt::CopyAction);
  EXPECT_EQ(window.rowCount(), 2);  // drops have no key: twice listed
  // The file is still in place with the same bytes, so no drop moved or changed it.
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(testing_support::readFile(path), before);
}

// AddSingleFile returns the path when it adds a row and an empty string when it does not: a path
// already listed, a name starting with a dot, or a missing file.
TEST_F(BatchList, AddSingleFileKeysHiddenFilesAndButtons) {
  const QString a = file(QStringLiteral("a.wav"));
  EXPECT_EQ(window.AddSingleFile(a), a);
  EXPECT_EQ(window.AddSingleFile(a), QString());  // same path: one item
  EXPECT_EQ(window.rowCount(), 1);
  // A new row is not selected.
  EXPECT_FALSE(window.LvEn->topLevelItem(0)->isSelected());

  window.CmdWavAll2_Click();
  // Removing everything disables the start button.
  EXPECT_FALSE(window.CmdWavStart->isEnabled());
  const QString hidden = file(QStringLiteral(".hidden.wav"));
  EXPECT_EQ(window.AddSingleFile(hidden), QString());
  EXPECT_EQ(window.rowCount(), 0);
  // Not added, yet the buttons are enabled; the start then only gives notice.
  EXPECT_TRUE(window.CmdWavStart->isEnabled());
  EXPECT_EQ(window.AddSingleFile(dir.path() + QStringLiteral("/missing.wav")), QString());
}

// Rows 1 and 3 (2.wav and 4.wav) are selected, so 1.wav and 3.wav remain.
TEST_F(BatchList, RemoveSelectedAndDeleteKey) {
  for (const char *name : {"1.wav", "2.wav", "3.wav", "4.wav"})
    window.AddSingleFile(file(QLatin1String(name)));
  ASSERT_EQ(window.rowCount(), 4);
  window.LvEn->topLevelItem(1)->setSelected(true);
  window.LvEn->topLevelItem(3)->setSelected(true);
  window.CmdWavAll1_Click();
  ASSERT_EQ(window.rowCount(), 2);
  EXPECT_TRUE(window.itemText(0).endsWith(QStringLiteral("1.wav")));
  EXPECT_TRUE(window.itemText(1).endsWith(QStringLiteral("3.wav")));

  window.LvEn->clearSelection();
  window.LvEn->topLevelItem(0)->setSelected(true);
  // The Delete key acts on its release: a release sent to the list removes the selected row, and a
  // release of A does nothing.
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(window.LvEn, &release);
  EXPECT_EQ(window.rowCount(), 1);
  QKeyEvent other(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
  QApplication::sendEvent(window.LvEn, &other);
  EXPECT_EQ(window.rowCount(), 1);

  // Everything removed by selection keeps the buttons; remove-all disables them.
  window.LvEn->selectAll();
  window.CmdWavAll1_Click();
  EXPECT_EQ(window.rowCount(), 0);
  EXPECT_TRUE(window.CmdWavAll2->isEnabled());
  window.AddSingleFile(file(QStringLiteral("5.wav")));
  window.selectEntry(window.ComIntSet, 3);  // another source empties the list
  EXPECT_EQ(window.rowCount(), 0);
  EXPECT_FALSE(window.CmdWavAll1->isEnabled());
  // Changing the source also resets the output target to its first entry.
  EXPECT_EQ(window.ComOutSet->currentIndex(), 0);
}

// Keys pressed and released on the list with a row selected: only Delete
// (also the keypad's) removes it. Qt's own codes are not virtual-key codes:
// Qt's "." is 46, which is Delete's virtual-key code.
TEST_F(BatchList, OnlyTheDeleteKeyRemovesTheSelectedRows) {
  // Each key with its modifiers and whether it must remove the selected row; only Delete is
  // expected to remove it, whatever the modifier.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool removes;
  } keys[] = {
      {Qt::Key_Period, Qt::NoModifier, false},    {Qt::Key_Period, Qt::KeypadModifier, false},
      {Qt::Key_Comma, Qt::NoModifier, false},     {Qt::Key_Minus, Qt::NoModifier, false},
      {Qt::Key_A, Qt::NoModifier, false},         {Qt::Key_Z, Qt::ShiftModifier, false},
      {Qt::Key_0, Qt::NoModifier, false},         {Qt::Key_9, Qt::NoModifier, false},
      {Qt::Key_Backspace, Qt::NoModifier, false}, {Qt::Key_Insert, Qt::NoModifier, false},
      {Qt::Key_Delete, Qt::NoModifier, true},     {Qt::Key_Delete, Qt::KeypadModifier, true},
      {Qt::Key_Delete, Qt::ShiftModifier, true},
  };
  // Shown so that focus and the key clicks reach the list.
  window.show();
  for (const auto &k : keys) {
    SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
    // Each case starts from the same three rows, with the middle row (2.wav) selected.
    window.CmdWavAll2_Click();
    for (const char *name : {"1.wav", "2.wav", "3.wav"})
      window.AddSingleFile(file(QLatin1String(name)));
    window.LvEn->setFocus();
    window.LvEn->clearSelection();
    window.LvEn->topLevelItem(1)->setSelected(true);
    QTest::keyClick(window.LvEn, k.key, k.modifiers);
    // Delete leaves 1.wav and 3.wav; every other key leaves all three rows.
    ASSERT_EQ(window.rowCount(), k.removes ? 2 : 3);
    if (k.removes) {
      EXPECT_TRUE(window.itemText(0).endsWith(QStringLiteral("1.wav")));
      EXPECT_TRUE(window.itemText(1).endsWith(QStringLiteral("3.wav")));
    }
  }
}

TEST_F(BatchList, StripesFollowTheFirstRow) {
  window.AddSingleFile(file(QStringLiteral("x.wav")));
  // The background is a tiled image 10 px wide made of two stripes, each as tall as one row, so
  // the rows alternate in colour.
  const QBrush brush = window.LvEn->palette().brush(QPalette::Base);
  const QImage tile = brush.texture().toImage();
  ASSERT_FALSE(tile.isNull());
  EXPECT_EQ(tile.width(), 10);
  // Half the tile's height is one stripe, which must equal the first row's height.
  const int h = tile.height() / 2;
  EXPECT_EQ(h, window.LvEn->visualItemRect(window.LvEn->topLevelItem(0)).height());
  // The first stripe's colour starts at the tile's top row and the second one h pixels down.
  EXPECT_EQ(tile.pixelColor(0, 0), QColor(246, 250, 250));
  EXPECT_EQ(tile.pixelColor(0, h), QColor(254, 250, 250));
}

// Setters ignore rows out of range, and getters return an empty string for them: here -1 and 3
// with only row 0 present.
TEST_F(BatchList, HostRowsAreBoundsChecked) {
  window.AddSingleFile(file(QStringLiteral("r.wav")));
  window.setSubItem1(0, QStringLiteral("/o/r.Mp3"));
  window.setTag(0, QStringLiteral("/o/r.Tag"));
  window.setSubItem1(5, QStringLiteral("ignored"));
  EXPECT_EQ(window.subItem1(0), QStringLiteral("/o/r.Mp3"));
  EXPECT_EQ(window.tag(0), QStringLiteral("/o/r.Tag"));
  EXPECT_EQ(window.itemText(-1), QString());
  EXPECT_EQ(window.tag(3), QString());
}

// The list's header is measured in the face it is drawn in, as high and, for
// its Chinese captions, as wide as Qt's own header measures it: the list
// looks as before, and the column sized to the header stays as wide.
TEST(BatchListHeader, IsSizedAsQtsOwnHeader) {
  // The application font is saved and restored after the inner scope, so both windows are
  // destroyed before the font changes back.
  const QFont before = QApplication::font();
  QFont face(QStringLiteral("Noto Sans CJK TC"));
  face.setPointSize(9);
  QApplication::setFont(face);
  {
    FrmMain window;
    // A plain tree with the same three captions gives the sizes Qt itself would measure.
    QTreeWidget plain;
    plain.setColumnCount(3);
    for (int column = 0; column < 3; ++column)
      plain.headerItem()->setText(column, window.LvEn->headerItem()->text(column));
    window.show();
    plain.show();
    QApplication::processEvents();
    // Height and the hints of columns 0 and 2 are compared; column 1 is not.
    EXPECT_EQ(window.LvEn->header()->sizeHint().height(), plain.header()->sizeHint().height());
    EXPECT_EQ(window.LvEn->header()->height(), plain.header()->height());
    for (int column : {0, 2})
      EXPECT_EQ(window.LvEn->header()->sectionSizeHint(column),
                plain.header()->sectionSizeHint(column))
          << column;
    // Clicking a header section does nothing, since the sections are not clickable.
    EXPECT_FALSE(window.LvEn->header()->sectionsClickable());
  }
  QApplication::setFont(before);
}

}  // namespace
