// The CD-Text button of the submission editor with disc images as drives.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "discora/dialogs/frmsubmitinfo.h"
#include "discora/dialogs/limitededits.h"
#include "discora/discsource.h"
#include "discora/librarystate.h"
#include "platform/cdrom/drivetable.h"
#include "tests/support/discimage.h"
#include "tests/support/discorahost.h"
#include "tests/support/modaldriver.h"

namespace varelune::discora {
namespace {

using testing_support::DiscImage;
using testing_support::DiscImageSpec;
using testing_support::DiscoraHost;
namespace id = dispid;

class CdTextImages : public ::testing::Test {
 protected:
  // Runs once per suite. Image 0 has CD-Text, image 1 has none, and image 2 has bars inside its
  // fields; the tests index images_ in that order.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    // Keeps the drive state in the temporary folder rather than anywhere shared.
    setenv("VARELUNE_CD_STATE", qPrintable(dir_->filePath(QStringLiteral("state"))), 1);
    DiscImageSpec withText;
    withText.name = QStringLiteral("withtext");
    withText.title = QStringLiteral("Album of Images");
    withText.performer = QStringLiteral("The Band");
    withText.tracks = {{100, QStringLiteral("Opening"), {}},
                       {110, QStringLiteral("Middle"), {}},
                       {120, QStringLiteral("Closing"), {}}};
    DiscImageSpec plain = testing_support::plainDisc(3, 90);
    plain.name = QStringLiteral("plain");
    // "|" is the separator of the CD-Text's text form, and a title may hold it.
    DiscImageSpec bars;
    bars.name = QStringLiteral("bars");
    bars.title = QStringLiteral("Live | Loud");
    bars.performer = QStringLiteral("AC|DC");
    // Lengths of its own: the ASPI reader picks its device by the TOC.
    bars.tracks = {{130, QStringLiteral("One|Two"), {}},
                   {140, QStringLiteral("Three"), {}},
                   {150, QStringLiteral("|Four|"), {}}};
    images_ = new std::vector<DiscImage>{testing_support::makeDiscImage(dir_->path(), withText),
                                         testing_support::makeDiscImage(dir_->path(), plain),
                                         testing_support::makeDiscImage(dir_->path(), bars)};
    QStringList cues;
    for (const DiscImage &image : *images_) cues << image.cuePath;
    // Every cue becomes a drive once the table is rescanned; the paths are joined with ':'.
    setenv("VARELUNE_CD_IMAGES", qPrintable(cues.join(u':')), 1);
    cdrom::rescanDriveTable();
  }
  static void TearDownTestSuite() {
    // The variable is removed before the rescan, so the table drops the images before their folder
    // is deleted.
    unsetenv("VARELUNE_CD_IMAGES");
    cdrom::rescanDriveTable();
    unsetenv("VARELUNE_CD_STATE");
    delete images_;
    delete dir_;
  }
  void SetUp() override {
    libraryState() = LibraryState{};
    // A null source reads from the drive table.
    setDiscSource(nullptr);
    // A failed image stops each test with its own error text.
    for (const DiscImage &image : *images_) ASSERT_TRUE(image.ok) << image.error.toStdString();
  }
  void TearDown() override { libraryState() = LibraryState{}; }

  // Returns "E:"-style letters for the drive whose device is the cue, or empty when none matches.
  static QString driveOf(const DiscImage &image) {
    for (const cdrom::Drive &drive : cdrom::driveTable())
      if (QString::fromStdString(drive.device) == image.cuePath)
        return QChar::fromLatin1(drive.letter) + u':';
    return {};
  }
  // The control reads the drive, as the CD window does before a lookup;
  // the editor then imports from the drive read last.
  static QString readDrive(const DiscImage &image, qint32 kind = AUTO) {
    DiscoraHost host;
    // The reader kind is set as the control's interface property before the TOC call; AUTO is the
    // default.
    host.put(id::CDDBInterface, DiscoraHost::i4(kind));
    return host.call(id::GetMediaTOC, {DiscoraHost::bstr(driveOf(image))}).value.bstrVal();
  }
  // Opens the editor over toc, presses CD-Text and gives what it shows.
  struct Shown {
    QString artist, album, year, genre, notes, message, track;
    QStringList titles;
    qint16 currentTrack = 0;
  };
  Shown importInto(const QString &toc) {
    Shown shown;
    // Runs while the editor is shown modally. It moves off track 1 with cmdTrack[1] before
    // pressing CD-Text, so currentTrack tells whether the import went back to track 1.
    testing_support::whenShown<SubmitInfoWindow>("frmSubmitInfo", [&](SubmitInfoWindow &w) {
      w.cmdTrack[1]->click();
      w.cmdText->click();
      shown.artist = w.strArtist->text();
      shown.album = w.strAlbum->text();
      shown.year = w.strYear->text();
      shown.genre = w.cboGenre->currentText();
      shown.notes = w.strNotes->text();
      shown.message = w.lblError->text();
      shown.track = w.strTrack->text();
      for (int i = 0; i < w.lstList->count(); ++i) shown.titles << w.lstList->item(i)->text();
      shown.currentTrack = editor.currentTrack();
      // Cancel closes the editor, letting SubmitData below return.
      w.cmdCancel->click();
    });
    // Shows the editor and returns only after the callback has read the fields and cancelled.
    editor.SubmitData(toc, QStringLiteral("00000000"), QStringLiteral("Test 1"), 0);
    return shown;
  }

  frmSubmitInfo editor;
  static QTemporaryDir *dir_;
  static std::vector<DiscImage> *images_;
};
QTemporaryDir *CdTextImages::dir_ = nullptr;
std::vector<DiscImage> *CdTextImages::images_ = nullptr;

TEST_F(CdTextImages, AnImageWithCdTextFillsTheEditor) {
  // AUTO and both SCSI readers must each give the same CD-Text.
  for (qint32 kind : {AUTO, SPTI, ASPI}) {
    const QString toc = readDrive(images_->at(0), kind);
    // The import takes the TOC it is given, so the read must first match the image.
    ASSERT_EQ(toc, images_->at(0).tocText());
    const Shown shown = importInto(toc);
    EXPECT_EQ(shown.artist, QStringLiteral("The Band")) << kind;
    EXPECT_EQ(shown.album, QStringLiteral("Album of Images")) << kind;
    EXPECT_EQ(shown.titles, (QStringList{QStringLiteral("Opening"), QStringLiteral("Middle"),
                                         QStringLiteral("Closing")}))
        << kind;
    EXPECT_EQ(shown.currentTrack, 1) << kind;
    EXPECT_EQ(shown.track, QStringLiteral("Opening")) << kind;
    EXPECT_EQ(shown.message, QStringLiteral("CD-Text imported successfully...")) << kind;
  }
}

// If a "|" in a field split it, later fields would move, and year, genre or notes would pick up
// pieces.
TEST_F(CdTextImages, ABarInsideAFieldKeepsEveryFieldInItsPlace) {
  for (qint32 kind : {AUTO, SPTI, ASPI}) {
    const QString toc = readDrive(images_->at(2), kind);
    ASSERT_EQ(toc, images_->at(2).tocText());
    const Shown shown = importInto(toc);
    EXPECT_EQ(shown.artist, QStringLiteral("AC|DC")) << kind;
    EXPECT_EQ(shown.album, QStringLiteral("Live | Loud")) << kind;
    EXPECT_EQ(shown.year, QString()) << kind;
    EXPECT_EQ(shown.genre, QString()) << kind;
    EXPECT_EQ(shown.notes, QString()) << kind;
    EXPECT_EQ(shown.titles, (QStringList{QStringLiteral("One|Two"), QStringLiteral("Three"),
                                         QStringLiteral("|Four|")}))
        << kind;
    EXPECT_EQ(shown.track, QStringLiteral("One|Two")) << kind;
    EXPECT_EQ(shown.message, QStringLiteral("CD-Text imported successfully...")) << kind;
  }
}

TEST_F(CdTextImages, AnImageWithoutCdText) {
  const QString toc = readDrive(images_->at(1));
  // Language 1 gives the German texts checked below.
  libraryState().currentLanguage = 1;
  const Shown shown = importInto(toc);
  EXPECT_EQ(shown.artist, QString());
  EXPECT_EQ(shown.titles.value(0), QStringLiteral("Lied 01: Ohne Namen"));
  EXPECT_EQ(shown.message, QString::fromUtf8("Auf der CD ist kein CD-Text verfügbar..."));
}

TEST_F(CdTextImages, MoreTitlesThanTheEditorHasTracks) {
  // Reads the three-title image so the editor imports from it, then offers a TOC that gives the
  // editor fewer tracks.
  readDrive(images_->at(0));
  const Shown shown = importInto(QStringLiteral("150 250 360"));  // two tracks
  EXPECT_EQ(shown.artist, QStringLiteral("The Band"));
  EXPECT_EQ(shown.titles, (QStringList{QStringLiteral("Opening"), QStringLiteral("Middle")}));
  EXPECT_EQ(shown.currentTrack, 2);  // the import stopped before making track 1 current
  // Two titles were filled, yet the message is the failure text.
  EXPECT_EQ(shown.message, QStringLiteral("CD-Text not available on disc..."));
}

TEST_F(CdTextImages, MciReadsNoCdText) {
  // The MCI reader gives no CD-Text, so the import has nothing to take.
  const Shown shown = importInto(readDrive(images_->at(0), MCI));
  EXPECT_EQ(shown.artist, QString());
  EXPECT_EQ(shown.message, QStringLiteral("CD-Text not available on disc..."));
}

}  // namespace
}  // namespace varelune::discora
