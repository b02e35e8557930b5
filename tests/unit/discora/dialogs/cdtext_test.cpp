// The CD-Text button of the submission editor over scripted readers.
#include <map>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/bgrcolor.h"
#include "discora/dialogs/frmsubmitinfo.h"
#include "discora/dialogs/limitededits.h"
#include "discora/discsource.h"
#include "discora/librarystate.h"
#include "tests/support/modaldriver.h"

namespace varelune::discora {
namespace {

// reads is what InitMediaToc returns; GetTEXT returns cdText whether or not the read succeeded.
struct ReaderScript {
  bool reads = false;
  QString cdText;
};

// Keyed by interface, and an interface without an entry gets no reader. Every request is logged in
// created, and every drive passed to a reader in drives, so tests can see which interfaces were
// tried and in what order.
class ScriptedSource final : public DiscSource {
 public:
  std::map<uCDDBIfc, ReaderScript> readers;
  QList<uCDDBIfc> created;
  QStringList drives;

  std::unique_ptr<TocReader> createReader(uCDDBIfc kind) override {
    created.append(kind);
    auto found = readers.find(kind);
    if (found == readers.end()) return nullptr;
    return std::make_unique<Reader>(*this, found->second);
  }

 private:
  class Reader final : public TocReader {
   public:
    // The script is taken by value, so changing readers after a reader has been made does not
    // affect that reader.
    Reader(ScriptedSource &source, ReaderScript script) : source_(source), script_(script) {}
    bool InitMediaToc(const QString &drive) override {
      source_.drives.append(drive);
      return script_.reads;
    }
    QString GetTOC() override { return {}; }
    QString GetTEXT() override { return script_.cdText; }

   private:
    ScriptedSource &source_;
    ReaderScript script_;
  };
};

// True when the widget's base colour is the colour the input check uses to mark a field.
bool marked(QWidget *widget) {
  return widget->palette().color(QPalette::Base) == controls::colorFromBgr(0x00FFFF);
}

QStringList titles(SubmitInfoWindow &w) {
  QStringList items;
  for (int i = 0; i < w.lstList->count(); ++i) items << w.lstList->item(i)->text();
  return items;
}

// True when the message label's text colour is the one the failure messages in these tests use.
bool redMessage(SubmitInfoWindow &w) {
  return w.lblError->palette().color(QPalette::WindowText) == controls::colorFromBgr(0x0000FF);
}

class CdTextImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    libraryState() = LibraryState{};
    // The import reads from this drive; the drives log shows it reaches the reader unchanged.
    libraryState().currentDrive = QStringLiteral("E:");
    source = std::make_shared<ScriptedSource>();
    setDiscSource(source);
  }
  void TearDown() override {
    setDiscSource({});
    libraryState() = LibraryState{};
  }
  // Registers action to run once the frmSubmitInfo window is shown, then opens the editor through
  // SubmitData; every action here ends by clicking cancel. The TOC holds tracks+1 offsets, 15000
  // frames apart and starting at 150, so 2 tracks give "150 15150 30150".
  void run(int tracks, std::function<void(SubmitInfoWindow &)> action) {
    testing_support::whenShown<SubmitInfoWindow>("frmSubmitInfo", std::move(action));
    QStringList toc;
    for (int k = 0; k <= tracks; ++k) toc << QString::number(150 + 15000 * k);
    editor.SubmitData(toc.join(u' '), QStringLiteral("06019002"), QStringLiteral("T 1"), 0);
  }

  std::shared_ptr<ScriptedSource> source;
  frmSubmitInfo editor;
};

TEST_F(CdTextImportTest, MciReadsNothing) {
  // MCI offers no CD-Text, so no reader is made at all.
  libraryState().currentInterface = MCI;
  run(2, [&](SubmitInfoWindow &w) {
    w.cmdText->click();
    EXPECT_EQ(w.lblError->text(), QStringLiteral("CD-Text not available on disc..."));
    EXPECT_TRUE(redMessage(w));
    w.cmdCancel->click();
  });
  EXPECT_TRUE(source->created.isEmpty());
}

TEST_F(CdTextImportTest, ADiscWithoutCdTextEndsTheSearch) {
  // Language 1 gives the German messages checked below.
  libraryState().currentLanguage = 1;
  // SPTI reads but its text is empty. That ends the search, so ASPI is never made.
  source->readers[SPTI] = {true, QString()};
  source->readers[ASPI] = {true, QStringLiteral("A|B|||||")};
  run(2, [&](SubmitInfoWindow &w) {
    w.cmdText->click();
    EXPECT_EQ(w.lblError->text(), QString::fromUtf8("Auf der CD ist kein CD-Text verfügbar..."));
    EXPECT_EQ(w.strArtist->text(), QString());
    w.cmdCancel->click();
  });
  EXPECT_EQ(source->created, QList<uCDDBIfc>{SPTI});
  EXPECT_EQ(source->drives, QStringList{QStringLiteral("E:")});
}

TEST_F(CdTextImportTest, NoReaderGivesTheButtonsMessage) {
  libraryState().currentLanguage = 1;
  // Neither interface has a script, so SPTI and ASPI both give no reader, and the message differs
  // from the empty-text case.
  run(2, [&](SubmitInfoWindow &w) {
    w.cmdText->click();
    EXPECT_EQ(w.lblError->text(), QString::fromUtf8("Auf der CD ist kein CD-Text vorhanden..."));
    w.cmdCancel->click();
  });
  // MCI is not tried after ASPI.
  EXPECT_EQ(source->created, (QList<uCDDBIfc>{SPTI, ASPI}));
}

TEST_F(CdTextImportTest, AspiFillsTheEditorWhenPassThroughFails) {
  source->readers[SPTI] = {false, QStringLiteral("wrong|")};
  // The CD text is split on '|' into artist, album, two fields left empty in every script here,
  // the disc message, and then one title per track.
  source->readers[ASPI] = {true, QString::fromUtf8("歌手|專輯|||Disc message|第一首|Second|")};
  run(2, [&](SubmitInfoWindow &w) {
    // The input check's marks, then the import.
    w.cmdSubmit->click();
    ASSERT_TRUE(marked(w.strArtist));
    ASSERT_TRUE(marked(w.lstList));
    // cmdTrack[1] steps to the next track, here track 2, so the import's return to track 1 can be
    // seen.
    w.cmdTrack[1]->click();
    w.cmdText->click();
    EXPECT_EQ(w.strArtist->text(), QString::fromUtf8("歌手"));
    EXPECT_EQ(w.strAlbum->text(), QString::fromUtf8("專輯"));
    EXPECT_EQ(w.strNotes->text(), QStringLiteral("Disc message"));
    EXPECT_EQ(titles(w), (QStringList{QString::fromUtf8("第一首"), QStringLiteral("Second")}));
    EXPECT_FALSE(marked(w.strArtist));
    EXPECT_FALSE(marked(w.cboCategory));
    EXPECT_FALSE(marked(w.lstList));
    EXPECT_EQ(editor.currentTrack(), 1);
    EXPECT_EQ(w.strTrack->text(), QString::fromUtf8("第一首"));
    // The label puts two spaces on each side of the track number.
    EXPECT_EQ(w.lblTrack->text(), QStringLiteral("Track  1  Name:"));
    EXPECT_EQ(w.lblError->text(), QStringLiteral("CD-Text imported successfully..."));
    EXPECT_FALSE(redMessage(w));
    w.cmdCancel->click();
  });
  EXPECT_EQ(source->created, (QList<uCDDBIfc>{SPTI, ASPI}));
}

TEST_F(CdTextImportTest, EmptyPartsLeaveTheirFields) {
  source->readers[SPTI] = {true, QStringLiteral("Artist|Album||||")};
  run(3, [&](SubmitInfoWindow &w) {
    w.strYear->setText(QStringLiteral("1999"));
    w.cboGenre->setEditText(QStringLiteral("Jazz"));
    w.strNotes->setText(QStringLiteral("mine"));
    w.cmdText->click();
    EXPECT_EQ(w.strArtist->text(), QStringLiteral("Artist"));
    EXPECT_EQ(w.strYear->text(), QStringLiteral("1999"));
    EXPECT_EQ(w.cboGenre->currentText(), QStringLiteral("Jazz"));
    EXPECT_EQ(w.strNotes->text(), QStringLiteral("mine"));
    // A track the CD text gives no title keeps the default name with its number padded to two
    // digits.
    EXPECT_EQ(titles(w).value(2), QStringLiteral("Untitled Track 03"));
    EXPECT_EQ(w.lblError->text(), QStringLiteral("CD-Text imported successfully..."));
    w.cmdCancel->click();
  });
}

TEST_F(CdTextImportTest, ATitleForTrackTwoOnly) {
  source->readers[SPTI] = {true, QStringLiteral("||||||Two|")};
  run(3, [&](SubmitInfoWindow &w) {
    w.cmdText->click();
    EXPECT_EQ(titles(w), (QStringList{QStringLiteral("Untitled Track 01"), QStringLiteral("Two"),
                                      QStringLiteral("Untitled Track 03")}));
    w.cmdCancel->click();
  });
}

TEST_F(CdTextImportTest, MoreTitlesThanTracksStopsAtTheFirstLeftOver) {
  libraryState().currentInterface = SPTI;
  // Three titles for two tracks: the first two are applied and the third stops the import with the
  // failure message. The current track and the marks from the input check are left as they were.
  source->readers[SPTI] = {true, QStringLiteral("Artist|Album|||Notes|One|Two|Three|")};
  run(2, [&](SubmitInfoWindow &w) {
    w.cmdSubmit->click();
    w.cmdTrack[1]->click();
    ASSERT_TRUE(marked(w.strAlbum));
    w.cmdText->click();
    EXPECT_EQ(w.strArtist->text(), QStringLiteral("Artist"));
    EXPECT_EQ(w.strNotes->text(), QStringLiteral("Notes"));
    EXPECT_EQ(titles(w), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_TRUE(marked(w.strAlbum));
    EXPECT_EQ(editor.currentTrack(), 2);
    EXPECT_EQ(w.lblError->text(), QStringLiteral("CD-Text not available on disc..."));
    EXPECT_TRUE(redMessage(w));
    w.cmdCancel->click();
  });
}

// The import makes track 1 current while the notes view may be open: the
// notes box then holds track 1's note, and typing goes to track 1.
TEST_F(CdTextImportTest, TheNotesBoxFollowsTrackOneAfterTheImport) {
  source->readers[SPTI] = {true, QStringLiteral("A|B||||One|Two|Three|")};
  run(3, [&](SubmitInfoWindow &w) {
    // Two steps forward make track 3 current before the notes view opens.
    w.cmdTrack[1]->click();
    w.cmdTrack[1]->click();
    w.optExt->click();
    QTest::mouseClick(w.strTrkNotes, Qt::LeftButton);
    QTest::keyClicks(w.strTrkNotes, QStringLiteral("third"));
    w.cmdText->click();
    ASSERT_EQ(editor.currentTrack(), 1);
    // The notes box shows track 1's empty note, not the text typed for track 3.
    EXPECT_EQ(w.strTrkNotes->text(), QString());
    QTest::mouseClick(w.strTrkNotes, Qt::LeftButton);
    QTest::keyClicks(w.strTrkNotes, QStringLiteral("one"));
    EXPECT_EQ(editor.extNote(1), QStringLiteral("one"));
    EXPECT_EQ(editor.extNote(3), QStringLiteral("third"));
    w.cmdCancel->click();
  });
}

TEST_F(CdTextImportTest, AClickedTitleBoxIsWrittenBackToTrackOneAfterTheImport) {
  source->readers[SPTI] = {true, QStringLiteral("A|B||||One|Two|Three|")};
  run(3, [&](SubmitInfoWindow &w) {
    w.cmdTrack[1]->click();
    w.cmdTrack[1]->click();
    // The title box of track 3 gets focus before the import. Afterwards the box holds track 1's
    // title, and stepping on writes the edit back to track 1.
    QTest::mouseClick(w.strTrack, Qt::LeftButton);
    w.cmdText->click();
    EXPECT_EQ(editor.currentTrack(), 1);
    EXPECT_EQ(w.strTrack->text(), QStringLiteral("One"));
    w.strTrack->setText(QStringLiteral("One edited"));
    w.cmdTrack[1]->click();
    EXPECT_EQ(titles(w), (QStringList{QStringLiteral("One edited"), QStringLiteral("Two"),
                                      QStringLiteral("Three")}));
    w.cmdCancel->click();
  });
}

}  // namespace
}  // namespace varelune::discora
