/*
 * Drives the frmSubmitInfo editor through its window, SubmitInfoWindow, as a user would, with
 * clicks, typed keys and pasted text. Each test calls run, which registers the action under the
 * object name frmSubmitInfo and then calls SubmitData. The action works on the shown window and
 * ends it with Cancel, Submit or the close box, after which SubmitData returns "category*entry" or
 * an empty string. A handler records each message box request and answers with the answer field;
 * the shared libraryState() is reset around every test.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/bgrcolor.h"
#include "discora/dialogs/frmsubmitinfo.h"
#include "discora/dialogs/limitededits.h"
#include "discora/librarystate.h"
#include "platform/shell/messagebox.h"
#include "tests/support/modaldriver.h"

namespace varelune::discora {
namespace {

const QString kToc = QStringLiteral("150 15150 30150");
const QString kDiscId = QStringLiteral("06019002");
const QString kApp = QStringLiteral("Tagger 1.0");

// toc(n) gives n + 1 offsets 15000 apart from 150: toc(3) is "150 15150 30150 45150", a
// three-track disc.
QString toc(int tracks) {
  QStringList parts;
  for (int k = 0; k <= tracks; ++k) parts << QString::number(150 + k * 15000);
  return parts.join(u' ');
}

QStringList titles(SubmitInfoWindow &w) {
  QStringList items;
  for (int i = 0; i < w.lstList->count(); ++i) items << w.lstList->item(i)->text();
  return items;
}

// A box counts as marked when its Base palette colour equals what colorFromBgr gives for 0x00FFFF.
bool marked(QWidget *widget) {
  return widget->palette().color(QPalette::Base) == controls::colorFromBgr(0x00FFFF);
}

// What a person does: click into a box and type.
void typeInto(QWidget *box, const QString &text) {
  // The click comes first because clicking into the title box empties a placeholder title.
  QTest::mouseClick(box, Qt::LeftButton);
  QTest::keyClicks(box, text);
}

void pressEnter(QWidget *box) {
  QTest::keyClick(box, Qt::Key_Return);
}

// Fills the album fields so that only the titles decide the check.
void fillAlbum(SubmitInfoWindow &w) {
  w.strArtist->setText(QStringLiteral("Artist"));
  w.strAlbum->setText(QStringLiteral("Album"));
  w.cboCategory->setCurrentIndex(0);
  w.cboGenre->setEditText(QStringLiteral("Rock"));
}

void setTitles(SubmitInfoWindow &w, const QStringList &names) {
  for (int i = 0; i < names.size(); ++i) w.lstList->item(i)->setText(names[i]);
}

class SubmitInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    libraryState() = LibraryState{};
    // Captures this, so questions and answer are the fixture's own; TearDown removes the handler
    // before the fixture goes away.
    setMessageBoxHandler([this](const MessageRequest &request) {
      questions.append(request);
      return answer;
    });
  }
  void TearDown() override {
    setMessageBoxHandler({});
    libraryState() = LibraryState{};
  }
  // Runs the editor over the TOC with action driving it.
  QString run(const QString &strToc, std::function<void(SubmitInfoWindow &)> action,
              qint16 revision = 0) {
    // The action must be registered before SubmitData, which blocks until the window ends.
    testing_support::whenShown<SubmitInfoWindow>("frmSubmitInfo", std::move(action));
    return editor.SubmitData(strToc, kDiscId, kApp, revision);
  }

  frmSubmitInfo editor;
  QList<MessageRequest> questions;
  MessageAnswer answer = MessageAnswer::Ok;
};

TEST_F(SubmitInfoTest, SubmitAtOnceMarksEverythingAndKeepsTheEditorOpen) {
  bool stillOpen = false;
  // The titles start as English placeholders and the category has no selection. Submitting with
  // nothing entered marks artist, album, category, genre and the list, but not the empty year, and
  // leaves the window open. The first placeholder makes track 1 current again, although Next had
  // moved to track 2.
  const QString result = run(kToc, [&](SubmitInfoWindow &w) {
    EXPECT_EQ(titles(w), (QStringList{QStringLiteral("Untitled Track 01"),
                                      QStringLiteral("Untitled Track 02")}));
    EXPECT_TRUE(w.cboCategory->isEnabled());
    EXPECT_EQ(w.cboCategory->currentIndex(), -1);
    EXPECT_EQ(w.cboCategory->count(), 11);
    EXPECT_EQ(w.cboGenre->count(), 27);
    EXPECT_EQ(w.Frame2->title(), QStringLiteral("Tracks  1 to 2"));
    EXPECT_EQ(w.lblTrack->text(), QStringLiteral("Track  1  Name:"));
    EXPECT_EQ(w.strTrack->text(), QStringLiteral("Untitled Track 01"));
    w.cmdTrack[1]->click();
    w.cmdSubmit->click();
    stillOpen = w.isVisible();
    for (QWidget *box : {static_cast<QWidget *>(w.strArtist), static_cast<QWidget *>(w.strAlbum),
                         static_cast<QWidget *>(w.cboCategory), static_cast<QWidget *>(w.cboGenre),
                         static_cast<QWidget *>(w.lstList)}) {
      EXPECT_TRUE(marked(box)) << box->objectName().toStdString();
    }
    EXPECT_FALSE(marked(w.strYear));
    EXPECT_EQ(editor.currentTrack(), 1);
    EXPECT_EQ(w.lstList->currentRow(), 0);
    EXPECT_EQ(w.lblError->text(), QStringLiteral("Please correct the highlited information..."));
    EXPECT_EQ(w.lblError->palette().color(QPalette::WindowText), controls::colorFromBgr(0x0000FF));
    // Focus into a marked box takes its mark away.
    w.strAlbum->setFocus();
    EXPECT_FALSE(marked(w.strAlbum));
    EXPECT_TRUE(marked(w.strArtist));
    w.strArtist->setFocus();
    EXPECT_FALSE(marked(w.strArtist));
    w.cmdCancel->click();
  });
  EXPECT_TRUE(stillOpen);
  // Cancel returns an empty string, and no message box was raised.
  EXPECT_EQ(result, QString());
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(SubmitInfoTest, GermanNewEntryOfTwelveTracks) {
  libraryState().currentLanguage = 1;
  // On showing, German uses the padded label "Name von Lied 01:"; after navigation it uses the
  // unpadded "Name von Lied 2:".
  run(toc(12), [&](SubmitInfoWindow &w) {
    EXPECT_EQ(w.lstList->count(), 12);
    EXPECT_EQ(w.lstList->item(0)->text(), QStringLiteral("Lied 01: Ohne Namen"));
    EXPECT_EQ(w.lstList->item(11)->text(), QStringLiteral("Lied 12: Ohne Namen"));
    EXPECT_EQ(w.Frame2->title(), QStringLiteral("Lieder  1 bis 12"));
    EXPECT_EQ(w.lblTrack->text(), QStringLiteral("Name von Lied 01:"));
    EXPECT_EQ(w.cmdSubmit->text(), QString::fromUtf8("&Übertragen"));
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("&Abbrechen"));
    EXPECT_EQ(w.Label5->text(), QStringLiteral("Genre:"));
    EXPECT_EQ(w.Frame1->title(), QStringLiteral("Album"));
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("CD-Informationen an FreeDB übertragen"));
    EXPECT_EQ(w.cmdText->toolTip(), QStringLiteral("CD-Text von CD auslesen..."));
    w.cmdTrack[1]->click();
    EXPECT_EQ(w.lblTrack->text(), QStringLiteral("Name von Lied 2:"));
    w.cmdCancel->click();
  });
}

TEST_F(SubmitInfoTest, OtherLanguagesGiveEnglishOrFrench) {
  libraryState().currentLanguage = 7;
  run(kToc, [&](SubmitInfoWindow &w) {
    EXPECT_EQ(w.cmdSubmit->text(), QStringLiteral("Submit"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Artist Name:"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Submit Disc / Track Information"));
    w.cmdCancel->click();
  });
  libraryState().currentLanguage = 2;
  run(kToc, [&](SubmitInfoWindow &w) {
    EXPECT_EQ(w.cmdSubmit->text(), QStringLiteral("&Envoyer"));
    EXPECT_EQ(w.optExt->text(), QString::fromUtf8("Infos Piste Suplèmentaires:"));
    EXPECT_EQ(w.lblTrack->text(), QStringLiteral("Piste  1  Nom:"));
    EXPECT_EQ(w.lstList->item(0)->text(), QStringLiteral("Piste sans nom 01"));
    w.cmdCancel->click();
  });
}

TEST_F(SubmitInfoTest, EnterStoresTheTitleAndMovesOn) {
  // Enter writes the box into the current list item and moves to the next track; that title is a
  // placeholder, so the box shows empty. After the third track it wraps to track 1 and shows the
  // stored title.
  run(toc(3), [&](SubmitInfoWindow &w) {
    typeInto(w.strTrack, QStringLiteral("First"));
    pressEnter(w.strTrack);
    EXPECT_EQ(w.lstList->item(0)->text(), QStringLiteral("First"));
    EXPECT_EQ(editor.currentTrack(), 2);
    EXPECT_EQ(w.strTrack->text(), QString());  // the placeholder is gone, ready for typing
    QTest::keyClicks(w.strTrack, QStringLiteral("Second"));
    pressEnter(w.strTrack);
    QTest::keyClicks(w.strTrack, QStringLiteral("Third"));
    pressEnter(w.strTrack);
    EXPECT_EQ(editor.currentTrack(), 1);  // round to the first track
    EXPECT_EQ(w.strTrack->text(), QStringLiteral("First"));
    EXPECT_EQ(titles(w), (QStringList{QStringLiteral("First"), QStringLiteral("Second"),
                                      QStringLiteral("Third")}));

    // In the notes view Enter stores the title and stays on the track.
    w.optExt->click();
    // "First" is not a placeholder, so the click keeps it and the typed text is appended, giving
    // "First One".
    typeInto(w.strTrack, QStringLiteral(" One"));
    pressEnter(w.strTrack);
    EXPECT_EQ(editor.currentTrack(), 1);
    EXPECT_EQ(w.lstList->item(0)->text(), QStringLiteral("First One"));
    w.cmdCancel->click();
  });
}

TEST_F(SubmitInfoTest, ClickingIntoTheTitleEmptiesOnlyAPlaceholder) {
  run(kToc, [&](SubmitInfoWindow &w) {
    QTest::mouseClick(w.strTrack, Qt::LeftButton);
    EXPECT_EQ(w.strTrack->text(), QString());
    w.lstList->item(1)->setText(QStringLiteral("Named"));
    w.cmdTrack[1]->click();
    QTest::mouseClick(w.strTrack, Qt::LeftButton);
    EXPECT_EQ(w.strTrack->text(), QStringLiteral("Named"));
    w.cmdCancel->click();
  });
}

TEST_F(SubmitInfoTest, NavigationWrapsAroundAtBothEnds) {
  struct Row {
    int tracks;
    int button;
    int expected;
  };
  // cmdTrack[0] goes back and cmdTrack[1] forward, both wrapping: back from track 1 of 3 gives 3
  // and forward gives 2, while a one-track disc stays on 1. The list's current row is always one
  // less than the track.
  for (const Row &row : {Row{3, 0, 3}, Row{3, 1, 2}, Row{1, 0, 1}, Row{1, 1, 1}}) {
    run(toc(row.tracks), [&](SubmitInfoWindow &w) {
      w.cmdTrack[row.button]->click();
      EXPECT_EQ(editor.currentTrack(), row.expected) << row.tracks << " " << row.button;
      EXPECT_EQ(w.lstList->currentRow(), row.expected - 1);
      // From track 2, two more steps forward wrap to track 1.
      if (row.tracks == 3 && row.button == 1) {
        w.cmdTrack[1]->click();
        w.cmdTrack[1]->click();
        EXPECT_EQ(editor.currentTrack(), 1);
      }
      w.cmdCancel->click();
    });
  }
}

TEST_F(SubmitInfoTest, TrackNotesBelongToTheirTrack) {
  // Two steps forward reach track 3, and optExt swaps the list for the notes box. Notes are kept
  // per track and read through extNote, which numbers tracks from 1.
  run(toc(4), [&](SubmitInfoWindow &w) {
    w.cmdTrack[1]->click();
    w.cmdTrack[1]->click();
    w.optExt->click();
    EXPECT_TRUE(w.strTrkNotes->isVisible());
    EXPECT_FALSE(w.lstList->isVisible());
    typeInto(w.strTrkNotes, QStringLiteral("third note"));
    EXPECT_EQ(editor.extNote(3), QStringLiteral("third note"));
    w.cmdTrack[1]->click();
    EXPECT_EQ(w.strTrkNotes->text(), QString());
    // Text pasted or cut without a key is stored as well.
    w.strTrkNotes->insertPlainText(QStringLiteral("pasted"));
    EXPECT_EQ(editor.extNote(4), QStringLiteral("pasted"));
    w.cmdTrack[0]->click();
    EXPECT_EQ(w.strTrkNotes->text(), QStringLiteral("third note"));
    w.strTrkNotes->selectAll();
    w.strTrkNotes->cut();
    EXPECT_EQ(editor.extNote(3), QString());
    w.optTrk->click();
    EXPECT_TRUE(w.lstList->isVisible());
    EXPECT_FALSE(w.strTrkNotes->isVisible());
    w.cmdCancel->click();
  });
}

TEST_F(SubmitInfoTest, ATitleAbandonedByAClickOnTheListStaysWithItsTrack) {
  // The typed title is stored in track 1 when the list click moves to track 3. The box then shows
  // track 3's placeholder, not emptied, since no click went into the box.
  run(toc(3), [&](SubmitInfoWindow &w) {
    typeInto(w.strTrack, QStringLiteral("Mine"));
    const QRect third = w.lstList->visualItemRect(w.lstList->item(2));
    QTest::mouseClick(w.lstList->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(w.lstList->item(0)->text(), QStringLiteral("Mine"));
    EXPECT_EQ(editor.currentTrack(), 3);
    EXPECT_EQ(w.strTrack->text(), QStringLiteral("Untitled Track 03"));
    EXPECT_EQ(w.lblTrack->text(), QStringLiteral("Track  3  Name:"));
    w.cmdCancel->click();
  });
}

TEST_F(SubmitInfoTest, LimitsHoldForTypingButNotForThePrograms) {
  run(kToc, [&](SubmitInfoWindow &w) {
    // Typing stops at a box's limit, so the year keeps four characters. Longer text set by the
    // program is kept, but a key typed into it is refused. An insert, as a paste does, is cut to
    // 120 for the album and 480 for the notes.
    typeInto(w.strYear, QStringLiteral("200456"));
    EXPECT_EQ(w.strYear->text(), QStringLiteral("2004"));
    w.strArtist->setText(QString(200, u'a'));
    EXPECT_EQ(w.strArtist->text().size(), 200);
    QTest::keyClicks(w.strArtist, QStringLiteral("b"));
    EXPECT_EQ(w.strArtist->text().size(), 200);
    w.strAlbum->clear();
    w.strAlbum->insert(QString(130, u'x'));  // what a paste does
    EXPECT_EQ(w.strAlbum->text().size(), 120);
    w.strNotes->setText(QString(600, u'n'));
    EXPECT_EQ(w.strNotes->text().size(), 600);
    w.strNotes->clear();
    w.strNotes->insertPlainText(QString(500, u'n'));
    EXPECT_EQ(w.strNotes->text().size(), 480);
    w.cmdCancel->click();
  });
}

TEST_F(SubmitInfoTest, PastedTextIsCutToTheLimit) {
  run(kToc, [&](SubmitInfoWindow &w) {
    QTest::mouseClick(w.strTrack, Qt::LeftButton);
    // The title limit is 240: "ab" leaves 238 places for the 300 pasted characters, which go
    // between a and b, and the cursor ends after them at 1 + 238 = 239.
    w.strTrack->insert(QStringLiteral("ab"));
    w.strTrack->setCursorPosition(1);
    w.strTrack->insert(QString(300, u't'));  // what a paste does
    EXPECT_EQ(w.strTrack->text(), u'a' + QString(238, u't') + u'b');
    EXPECT_EQ(w.strTrack->cursorPosition(), 239);
    w.strTrack->clear();
    QTest::keyClicks(w.strTrack, QString(245, u'k'));
    EXPECT_EQ(w.strTrack->text().size(), 240);
    w.cmdCancel->click();
  });
}

TEST_F(SubmitInfoTest, BlankTitlesAskAndOkSubmits) {
  // Titles 2 and 4 are blank while the album is complete, so Submit asks once and the handler
  // answers Ok. The entry starts with "rock", the category of index 0, then "*", and the blank
  // titles are written as empty TTITLE lines.
  const QString result = run(toc(4), [&](SubmitInfoWindow &w) {
    fillAlbum(w);
    setTitles(w, {QStringLiteral("One"), QString(), QStringLiteral("Three"), QString()});
    // Keeps the title box in step with track 1's title.
    w.strTrack->setText(QStringLiteral("One"));
    w.cmdSubmit->click();
  });
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0].text, QStringLiteral("Blank tracks are entered, Ok to Submit?"));
  EXPECT_EQ(questions[0].title, QStringLiteral("Confirm"));
  EXPECT_EQ(questions[0].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(questions[0].icon, MessageIcon::None);
  EXPECT_TRUE(result.startsWith(QStringLiteral("rock*# xmcd\r\n")));
  EXPECT_TRUE(result.contains(QStringLiteral("\r\nTTITLE1=\r\nTTITLE2=Three\r\nTTITLE3=\r\n")));
  // entryResult holds the same text that SubmitData returned.
  EXPECT_EQ(editor.entryResult(), result);
}

TEST_F(SubmitInfoTest, BlankTitlesCancelReturnsToTheFirstBlankTrack) {
  // With Cancel the editor stays open on the first blank, track 2, marks the list and shows the
  // German hint; the question title is German too.
  answer = MessageAnswer::Cancel;
  libraryState().currentLanguage = 1;
  const QString result = run(toc(4), [&](SubmitInfoWindow &w) {
    fillAlbum(w);
    setTitles(w, {QStringLiteral("One"), QString(), QStringLiteral("Three"), QString()});
    w.cmdSubmit->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(editor.currentTrack(), 2);
    EXPECT_EQ(w.lblTrack->text(), QStringLiteral("Name von Lied 2:"));
    EXPECT_TRUE(marked(w.lstList));
    EXPECT_EQ(w.lblError->text(),
              QString::fromUtf8("Geben Sie die Liedtitel ein und übertragen Sie erneut..."));
    w.cmdCancel->click();
  });
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0].title, QString::fromUtf8("Bestätigen"));
  EXPECT_EQ(result, QString());
}

// The blank-title question's Cancel makes another track current while the
// notes view is open: the notes box shows that track's note, and what is
// typed next is submitted as that track's note.
TEST_F(SubmitInfoTest, TheNotesBoxFollowsTheTrackThatCancelMakesCurrent) {
  // The notes view is open on track 3, which has a note. Cancel moves to blank track 2, so the
  // notes box must then show and store track 2's note. Tracks numbered from 1 in extNote become
  // EXTT indices from 0 in the entry.
  answer = MessageAnswer::Cancel;
  const QString result = run(toc(4), [&](SubmitInfoWindow &w) {
    fillAlbum(w);
    setTitles(w,
              {QStringLiteral("One"), QString(), QStringLiteral("Three"), QStringLiteral("Four")});
    w.cmdTrack[1]->click();
    w.cmdTrack[1]->click();
    w.optExt->click();
    typeInto(w.strTrkNotes, QStringLiteral("third"));
    w.cmdSubmit->click();
    ASSERT_EQ(questions.size(), 1);
    ASSERT_EQ(editor.currentTrack(), 2);
    EXPECT_TRUE(w.strTrkNotes->isVisible());
    EXPECT_EQ(w.strTrkNotes->text(), QString());
    typeInto(w.strTrkNotes, QStringLiteral("second"));
    EXPECT_EQ(editor.extNote(2), QStringLiteral("second"));
    EXPECT_EQ(editor.extNote(3), QStringLiteral("third"));
    answer = MessageAnswer::Ok;
    w.cmdSubmit->click();
  });
  EXPECT_TRUE(
      result.contains(QStringLiteral("\r\nEXTT0=\r\nEXTT1=second\r\nEXTT2=third\r\nEXTT3=\r\n")))
      << result.toStdString();
}

TEST_F(SubmitInfoTest, SecondSeparatorStopsAtItsTrack) {
  // The second separator in title 2 stops the check at that track, so no blank-title question is
  // asked for blank track 3.
  run(toc(3), [&](SubmitInfoWindow &w) {
    fillAlbum(w);
    setTitles(w, {QStringLiteral("A / B"), QStringLiteral("x / y / z"), QString()});
    w.cmdSubmit->click();
    EXPECT_EQ(editor.currentTrack(), 2);
    EXPECT_EQ(w.strTrack->text(), QStringLiteral("x / y / z"));
    EXPECT_TRUE(marked(w.lstList));
    EXPECT_EQ(w.lblError->text(), QStringLiteral("Only one ' / ' separator permitted..."));
    EXPECT_TRUE(questions.isEmpty());
    w.cmdCancel->click();
  });
}

// Enter in the artist box and Escape sent to the window neither submit nor cancel: the window
// stays visible and no entry is stored.
TEST_F(SubmitInfoTest, EnterAndEscElsewhereNeitherSubmitNorCancel) {
  bool open = false;
  run(kToc, [&](SubmitInfoWindow &w) {
    fillAlbum(w);
    setTitles(w, {QStringLiteral("One"), QStringLiteral("Two")});
    w.strArtist->setFocus();
    pressEnter(w.strArtist);
    QTest::keyClick(&w, Qt::Key_Escape);
    open = w.isVisible();
    w.cmdCancel->click();
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(editor.entryResult(), QString());
}

TEST_F(SubmitInfoTest, CloseBoxReturnsNothingAndTheNextShowingStartsAfresh) {
  // The close box returns an empty string and unloads the window. The next showing builds a new
  // one, with an empty artist and the two placeholder titles from the TOC.
  EXPECT_EQ(run(kToc,
                [&](SubmitInfoWindow &w) {
                  fillAlbum(w);
                  setTitles(w, {QStringLiteral("One"), QStringLiteral("Two")});
                  w.close();
                }),
            QString());
  EXPECT_EQ(editor.window(), nullptr);
  const QString result = run(kToc, [&](SubmitInfoWindow &w) {
    EXPECT_EQ(w.strArtist->text(), QString());
    EXPECT_EQ(w.lstList->count(), 2);
    fillAlbum(w);
    setTitles(w, {QStringLiteral("One"), QStringLiteral("Two")});
    w.cmdSubmit->click();
  });
  EXPECT_TRUE(result.startsWith(QStringLiteral("rock*")));
}

TEST_F(SubmitInfoTest, RevisionKeepsItsCategoryAndPresets) {
  // form() creates the window before SubmitData, so the values set here are presets. A revision
  // keeps them instead of replacing them from the TOC.
  SubmitInfoWindow &w = editor.form();
  w.strArtist->setText(QString(150, u'a'));
  w.strAlbum->setText(QStringLiteral("Album"));
  w.cboCategory->setCurrentIndex(1);
  w.cboGenre->setEditText(QStringLiteral("Fusion"));
  w.lstList->addItem(QString(300, u't'));
  w.lstList->addItem(QStringLiteral("Two"));
  // AddNotes accepts the track numbers 1 and 100 and returns false for 101 and -1.
  EXPECT_TRUE(editor.AddNotes(1, QStringLiteral("note one")));
  EXPECT_TRUE(editor.AddNotes(100, QStringLiteral("last")));
  EXPECT_FALSE(editor.AddNotes(101, QStringLiteral("none")));
  EXPECT_FALSE(editor.AddNotes(-1, QStringLiteral("none")));
  const QString result = run(
      kToc,
      [&](SubmitInfoWindow &form) {
        // With a revision the category cannot be changed, and presets beyond the typing limits
        // stay whole: 150 artist characters and a 300-character first title in the box. In the
        // entry, index 1 is written as "jazz", the title is cut to 240 characters and track 1's
        // note becomes EXTT0.
        EXPECT_FALSE(form.cboCategory->isEnabled());
        EXPECT_EQ(form.strArtist->text().size(), 150);
        EXPECT_EQ(form.strTrack->text().size(), 300);
        EXPECT_EQ(titles(form).size(), 2);
        form.cmdSubmit->click();
      },
      3);
  EXPECT_TRUE(result.startsWith(QStringLiteral("jazz*")));
  EXPECT_TRUE(result.contains(QStringLiteral("\r\n# Revision: 3\r\n")));
  EXPECT_TRUE(result.contains(QStringLiteral("\r\nTTITLE0=") + QString(240, u't') +
                              QStringLiteral("\r\n")));
  EXPECT_TRUE(result.contains(QStringLiteral("\r\nEXTT0=note one\r\nEXTT1=\r\n")));
  EXPECT_TRUE(result.contains(QStringLiteral("\r\nDGENRE=Fusion\r\n")));
}

TEST_F(SubmitInfoTest, PlacedByPopUpTopAndLeft) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // popUpTop 600 gives y 600 / 15 = 40, and popUpLeft 0 centres horizontally. The size is (7935 +
  // 7) / 15 = 529 by (5055 + 7) / 15 = 337.
  libraryState().popUpTop = 600;
  run(kToc, [&](SubmitInfoWindow &w) {
    EXPECT_EQ(w.pos().y(), 40);
    EXPECT_EQ(w.pos().x(), screen.width() / 2 - w.width() / 2);
    EXPECT_EQ(w.size(), QSize((7935 + 7) / 15, (5055 + 7) / 15));
    w.cmdCancel->click();
  });
  // A top of 0 centres the window vertically.
  libraryState().popUpTop = 0;
  run(kToc, [&](SubmitInfoWindow &w) {
    EXPECT_EQ(w.pos().y(), screen.height() / 2 - w.height() / 2);
    w.cmdCancel->click();
  });
}

TEST_F(SubmitInfoTest, EveryDesignedControlIsFound) {
  SubmitInfoWindow &w = editor.form();
  // Each control of the cmdTrack array is named with its index, as in "cmdTrack(0)".
  const char *names[] = {"Frame1",    "Frame1pic", "Label1",      "strArtist",   "Label2",
                         "strAlbum",  "Label3",    "cboCategory", "Label4",      "strYear",
                         "Label5",    "cboGenre",  "Label6",      "strNotes",    "Frame2",
                         "Frame2pic", "lblTrack",  "strTrack",    "cmdTrack(0)", "cmdTrack(1)",
                         "optTrk",    "optExt",    "lstList",     "strTrkNotes", "lblError",
                         "cmdText",   "cmdSubmit", "cmdCancel"};
  for (const char *name : names) {
    EXPECT_NE(w.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
  }
}

}  // namespace
}  // namespace varelune::discora
