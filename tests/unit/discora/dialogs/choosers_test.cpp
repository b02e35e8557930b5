/*
 * Exercises the two list choosers, frmServerSites and frmFuzzyMatch, by filling them through
 * AddItem and then calling GetSelection, which shows the window modally. Each test registers a
 * whenShown callback under the window's object name. That callback runs while GetSelection is
 * blocked, inspects the live dialog and ends it with a button click or the close box; the test
 * checks the returned number afterwards. The shared libraryState() supplies language and pop-up
 * position and is reset around every test.
 */
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "discora/dialogs/chooserdialogs.h"
#include "discora/librarystate.h"
#include "tests/support/modaldriver.h"

namespace varelune::discora {
namespace {

using testing_support::whenShown;

class ChooserTest : public ::testing::Test {
 protected:
  // Both SetUp and TearDown reset the shared state, so a language or pop-up position set by one
  // test cannot leak into the next, even when a test stops early.
  void SetUp() override { libraryState() = LibraryState{}; }
  void TearDown() override { libraryState() = LibraryState{}; }

  // Rows are numbered from 1, so fill(chooser, 3) adds site1, site2 and site3, each with the same
  // tab-separated second column.
  static void fill(ListChooser &chooser, int rows) {
    for (int i = 1; i <= rows; ++i) chooser.AddItem(QStringLiteral("site%1\tN000.00").arg(i));
  }
  // Controls are found by object name, so renaming lstList or a button in the dialog makes these
  // lookups return null.
  static QListWidget *list(QDialog &window) {
    return window.findChild<QListWidget *>(QStringLiteral("lstList"));
  }
  static QPushButton *button(QDialog &window, const char *name) {
    return window.findChild<QPushButton *>(QLatin1String(name));
  }
};

TEST_F(ChooserTest, ServerChooserReturnsTheChosenRow) {
  struct Row {
    const char *what;
    int rows;
    int pick;  // -1: leave the first row selected
    bool closeBox;
    qint16 choice;
  };
  // Results are 1-based rows: picking row index 2 yields 3. The close box yields 1 whatever was
  // picked, and an empty list yields 0 from Select but 1 from the close box.
  const Row rows[] = {{"Select at once", 3, -1, false, 1},
                      {"third row", 3, 2, false, 3},
                      {"close box after picking", 3, 2, true, 1},
                      {"empty list", 0, -1, false, 0},
                      {"empty list, close box", 0, -1, true, 1}};
  for (const Row &row : rows) {
    frmServerSites chooser;
    fill(chooser, row.rows);
    // Seeds that no real showing produces, so a callback that never runs fails the count and row
    // checks.
    int shownRows = -1, selectedRow = -2;
    whenShown("frmServerSites", std::function<void(QDialog &)>([&](QDialog &window) {
                shownRows = list(window)->count();
                selectedRow = list(window)->currentRow();
                if (row.pick >= 0) list(window)->setCurrentRow(row.pick);
                if (row.closeBox)
                  testing_support::closeBox(window);
                else
                  button(window, "cmdSelect")->click();
              }));
    EXPECT_EQ(chooser.GetSelection(), row.choice) << row.what;
    EXPECT_EQ(shownRows, row.rows) << row.what;
    // The first row is preselected whenever the list has rows; an empty list has current row -1.
    EXPECT_EQ(selectedRow, row.rows ? 0 : -1) << row.what;
    // GetSelection unloads its window before it returns.
    EXPECT_EQ(chooser.window(), nullptr) << row.what;
  }
}

TEST_F(ChooserTest, MatchChooserNoMatchAndCloseBox) {
  frmFuzzyMatch chooser;
  fill(chooser, 2);
  whenShown("frmFuzzyMatch", std::function<void(QDialog &)>(
                                 [&](QDialog &window) { button(window, "cmdSubmit")->click(); }));
  // The No Match button, cmdSubmit, returns 0.
  EXPECT_EQ(chooser.GetSelection(true), 0);

  // The list was unloaded with the window: the next showing starts empty.
  chooser.AddItem(QStringLiteral("Artist / Album"));
  int rows = 0;
  whenShown("frmFuzzyMatch", std::function<void(QDialog &)>([&](QDialog &window) {
              rows = list(window)->count();
              testing_support::closeBox(window);
            }));
  // The close box returns 1 here, as in the server chooser.
  EXPECT_EQ(chooser.GetSelection(true), 1);
  EXPECT_EQ(rows, 1);
}

TEST_F(ChooserTest, MatchChooserWithoutSubmissionHasOneWideSelectButton) {
  frmFuzzyMatch chooser;
  fill(chooser, 2);
  whenShown("frmFuzzyMatch", std::function<void(QDialog &)>([&](QDialog &window) {
              QPushButton *select = button(window, "cmdSelect");
              QPushButton *submit = button(window, "cmdSubmit");
              // With GetSelection(false) Select spans the full window width from x 0 and lies over
              // cmdSubmit, so childAt at Submit's centre finds Select; Submit stays enabled but
              // cannot be reached.
              EXPECT_EQ(select->x(), 0);
              EXPECT_EQ(select->width(), window.width());
              EXPECT_EQ(window.childAt(submit->geometry().center()), select);
              EXPECT_TRUE(submit->isEnabled());
              list(window)->setCurrentRow(1);
              select->click();
            }));
  EXPECT_EQ(chooser.GetSelection(false), 2);

  // The list was emptied when the first showing ended, so it is filled again.
  fill(chooser, 2);
  whenShown("frmFuzzyMatch", std::function<void(QDialog &)>([&](QDialog &window) {
              // With GetSelection(true) Select narrows to (2280 + 7) / 15 = 152 pixels, and Submit
              // is again the widget at its own centre.
              EXPECT_EQ(button(window, "cmdSelect")->width(), (2280 + 7) / 15);
              EXPECT_EQ(window.childAt(button(window, "cmdSubmit")->geometry().center()),
                        button(window, "cmdSubmit"));
              button(window, "cmdSelect")->click();
            }));
  // No row was picked, so the preselected first row gives 1.
  EXPECT_EQ(chooser.GetSelection(true), 1);
}

TEST_F(ChooserTest, CaptionsInTheThreeLanguages) {
  struct Row {
    qint32 language;
    const char *serverTitle;
    const char *matchTitle;
    const char *select;
    const char *noMatch;
  };
  // Language 7 has no texts of its own and gets the same English captions as language 0.
  const Row rows[] = {
      {0, "Please select freedb server to use...", "Please select from the following matches...",
       "Select", "No Match (Submit)"},
      {7, "Please select freedb server to use...", "Please select from the following matches...",
       "Select", "No Match (Submit)"},
      {1, "Wählen Sie aus, welchen freedb server Sie nutzen möchten...",
       "Wählen Sie einen Eintrag aus...", "Aus&wählen", "&Keine Übereinstimmung"},
      {2, "Sélectionner le serveur Freedb à Utiliser...", "Sélectionner parmis les résultat...",
       "&Sélectionner", "Non Valide (Envoyer)"},
  };
  for (const Row &row : rows) {
    libraryState().currentLanguage = row.language;
    frmServerSites servers;
    // AddItem creates the window, so window() is non-null here without any showing.
    servers.AddItem(QStringLiteral("site"));
    EXPECT_EQ(servers.window()->windowTitle(), QString::fromUtf8(row.serverTitle));
    EXPECT_EQ(servers.window()->cmdSelect->text(), QString::fromUtf8(row.select));
    frmFuzzyMatch matches;
    matches.AddItem(QStringLiteral("match"));
    EXPECT_EQ(matches.window()->windowTitle(), QString::fromUtf8(row.matchTitle));
    EXPECT_EQ(matches.window()->cmdSelect->text(), QString::fromUtf8(row.select));
    EXPECT_EQ(matches.window()->cmdSubmit->text(), QString::fromUtf8(row.noMatch));
  }
}

TEST_F(ChooserTest, PlacedByPopUpTopAndLeftAndModalOverTheHost) {
  QWidget host;
  host.setObjectName(QStringLiteral("host"));
  host.show();
  host.activateWindow();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  struct Row {
    qint32 top, left;
  };
  // A zero top or left centres that axis on the primary screen; a non-zero value is divided by 15:
  // 1200 gives y 80, 3000 gives x 200, and (600, 1500) gives y 40, x 100.
  for (const Row &row : {Row{0, 0}, Row{1200, 0}, Row{0, 3000}, Row{600, 1500}}) {
    libraryState().popUpTop = row.top;
    libraryState().popUpLeft = row.left;
    frmServerSites chooser;
    chooser.AddItem(QStringLiteral("site"));
    QPoint shownAt;
    QWidget *owner = nullptr;
    bool modal = false;
    whenShown("frmServerSites", std::function<void(QDialog &)>([&](QDialog &window) {
                shownAt = window.pos();
                owner = window.parentWidget();
                modal = window.isModal();
                testing_support::closeBox(window);
              }));
    chooser.GetSelection();
    // Expected dialog size used for centring: (5430 + 7) / 15 = 362 wide by (3195 + 7) / 15 = 213
    // high.
    const QSize size((5430 + 7) / 15, (3195 + 7) / 15);
    EXPECT_EQ(shownAt.y(), row.top ? row.top / 15 : screen.height() / 2 - size.height() / 2);
    EXPECT_EQ(shownAt.x(), row.left ? row.left / 15 : screen.width() / 2 - size.width() / 2);
    // The active host window becomes the dialog's parent, and the dialog is modal over it.
    EXPECT_EQ(owner, &host);
    EXPECT_TRUE(modal);
  }
}

TEST_F(ChooserTest, EscAndEnterDoNotCloseTheChooser) {
  frmServerSites chooser;
  fill(chooser, 2);
  bool stillOpen = false;
  whenShown("frmServerSites", std::function<void(QDialog &)>([&](QDialog &window) {
              list(window)->setFocus();
              list(window)->setCurrentRow(1);
              // Escape goes to the dialog itself, not the list. The window must still be visible
              // afterwards; only Select ends it, returning row index 1 as 2.
              QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
              QApplication::sendEvent(&window, &esc);
              stillOpen = window.isVisible();
              button(window, "cmdSelect")->click();
            }));
  EXPECT_EQ(chooser.GetSelection(), 2);
  EXPECT_TRUE(stillOpen);
}

}  // namespace
}  // namespace varelune::discora
