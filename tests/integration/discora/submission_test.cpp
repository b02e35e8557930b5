// A whole submission: no match at the loopback CDDB server, the real editor
// filled through its controls, Submit, and the entry the server received
// read back by our own xmcd parser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include "discora/cddb/xmcd.h"
#include "discora/dialogs/limitededits.h"
#include "discora/dialogs/widgetdialogs.h"
#include "discora/discsource.h"
#include "discora/librarystate.h"
#include "platform/cdrom/drivetable.h"
#include "tests/support/cddbserver.h"
#include "tests/support/discimage.h"
#include "tests/support/discorahost.h"
#include "tests/support/modaldriver.h"

namespace varelune::discora {
namespace {

using com::Variant;
using testing_support::CddbServer;
using testing_support::DiscoraHost;
namespace id = dispid;

// kDiscId is the id that the kToc disc is filed under: the revision test stores its entry under it
// and looks it up by kToc.
const QString kToc = QStringLiteral("150 15150 30150");
const QString kDiscId = QStringLiteral("06019002");

// The factory handed to DiscoraHost, so the real widget dialogs are shown and whenShown can drive
// them.
std::unique_ptr<DiscoraDialogs> realDialogs() {
  return std::make_unique<WidgetDialogs>();
}

// Latin text by keys, CJK text as an input method commits it.
void typeText(QWidget *box, const QString &text) {
  // Each character is sent on its own: ASCII as a key click, anything else as an input method
  // commit of that single character.
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClicks(box, QString(c));
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString(c));
      QApplication::sendEvent(box, &commit);
    }
  }
}

// The click comes first, so the keys that follow reach this box.
void typeInto(QWidget *box, const QString &text) {
  QTest::mouseClick(box, Qt::LeftButton);
  typeText(box, text);
}

// The user writes the entry: album fields, two titles, one track note.
void writeEntryByHand(SubmitInfoWindow &w) {
  typeInto(w.strArtist, QString::fromUtf8("周杰倫 Jay"));
  typeInto(w.strAlbum, QString::fromUtf8("葉惠美 第二版"));
  // findText gives -1 if "misc" is missing, and that index would leave the combo with no
  // selection.
  w.cboCategory->setFocus();
  w.cboCategory->setCurrentIndex(w.cboCategory->findText(QStringLiteral("misc")));
  typeInto(w.strYear, QStringLiteral("2003"));
  typeInto(w.cboGenre->lineEdit(), QStringLiteral("Pop"));
  typeInto(w.strNotes, QString::fromUtf8("第一行"));
  // Return inside the notes box breaks the line; the parsed notes come back as "第一行\r\nsecond
  // line".
  QTest::keyClick(w.strNotes, Qt::Key_Return);
  typeText(w.strNotes, QStringLiteral("second line"));
  typeInto(w.strTrack, QString::fromUtf8("以父之名"));
  // Return in the track box moves on to the next track, so the two titles land on tracks 1 and 2.
  QTest::keyClick(w.strTrack, Qt::Key_Return);
  typeText(w.strTrack, QStringLiteral("Mine Mine"));
  // The extended view is opened while the second track is current, so the note attaches to it and
  // the parsed notes are {"", "note of two"}.
  w.optExt->click();
  typeInto(w.strTrkNotes, QStringLiteral("note of two"));
  w.cmdSubmit->click();
}

class SubmissionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library state is shared by the whole process; each test starts from a fresh one.
    libraryState() = LibraryState{};
    // The server reads its entries from this folder, so it must exist before the server starts.
    ASSERT_TRUE(db.isValid());
    server = std::make_unique<CddbServer>(db.path());
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    host = std::make_unique<DiscoraHost>(DialogsFactory(realDialogs));
    // The submission settings: the server's own address, a sender address, submit mode, and the
    // name and version that make up the "# Submitted via: Varelune 2005" line.
    host->put(id::CDDBServer, Variant::bstr(server->server()));
    host->put(id::EmailAddress, Variant::bstr(QStringLiteral("tester@example.org")));
    host->put(id::CDDBMode, Variant::i4(SUBMIT));
    host->put(id::AllowSubmission, Variant::boolean(true));
    host->put(id::AppName, Variant::bstr(QStringLiteral("Varelune")));
    host->put(id::AppVersion, Variant::bstr(QStringLiteral("2005")));
  }
  void TearDown() override {
    // The host is destroyed first, then the shared state is cleared once more.
    host.reset();
    libraryState() = LibraryState{};
  }
  QList<QJsonObject> submissions() const {
    // Each request that the server recorded to the submit path, as a JSON object holding its
    // headers and its base64 body.
    return server->requestsTo(QStringLiteral("/~cddb/submit.cgi"));
  }

  // Declared before server and host, so the folder outlives both when members are destroyed in
  // reverse order.
  QTemporaryDir db;
  std::unique_ptr<CddbServer> server;
  std::unique_ptr<DiscoraHost> host;
};

// An image as the only drive: its TOC read by the control, as the CD window does.
QString readImageToc(const QString &folder, DiscoraHost &host, QString &discId) {
  const testing_support::DiscImage image =
      testing_support::makeDiscImage(folder, testing_support::plainDisc(2, 300));
  EXPECT_TRUE(image.ok) << image.error.toStdString();
  // Both variables point the drive layer at the image before the rescan, so the image shows up as
  // a drive.
  setenv("VARELUNE_CD_STATE", qPrintable(folder + QStringLiteral("/state")), 1);
  setenv("VARELUNE_CD_IMAGES", qPrintable(image.cuePath), 1);
  cdrom::rescanDriveTable();
  setDiscSource(nullptr);
  QString drive;
  // The drive whose device is the image's cue file becomes "X:"; if none matches, drive stays
  // empty.
  for (const cdrom::Drive &d : cdrom::driveTable())
    if (QString::fromStdString(d.device) == image.cuePath)
      drive = QChar::fromLatin1(d.letter) + u':';
  const QString toc = host.call(id::GetMediaTOC, {DiscoraHost::bstr(drive)}).value.bstrVal();
  EXPECT_EQ(toc, image.tocText());
  // The image is removed and the table rescanned before the state variable is cleared, so later
  // tests see no such drive.
  unsetenv("VARELUNE_CD_IMAGES");
  cdrom::rescanDriveTable();
  unsetenv("VARELUNE_CD_STATE");
  discId = image.discId();
  return toc;
}

TEST_F(SubmissionTest, TheServerReceivesWhatTheUserWrote) {
  QTemporaryDir images;
  QString discId;
  const QString toc = readImageToc(images.path(), *host, discId);
  // The handler is registered before lookup, which shows the editor because the server has no
  // match.
  testing_support::whenShown<SubmitInfoWindow>("frmSubmitInfo", writeEntryByHand);
  // MATCH_EXACT here means the control took the entry it had just submitted as its match.
  EXPECT_EQ(host->lookup(toc), MATCH_EXACT);
  EXPECT_TRUE(host->errors.empty());

  const QList<QJsonObject> posts = submissions();
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(testing_support::recordedHeader(posts[0], QStringLiteral("Category")),
            QStringLiteral("misc"));
  EXPECT_EQ(testing_support::recordedHeader(posts[0], QStringLiteral("Discid")), discId);
  EXPECT_EQ(testing_support::recordedHeader(posts[0], QStringLiteral("Charset")),
            QStringLiteral("UTF-8"));
  // The server stores the raw body in base64; decoding it gives back the UTF-8 entry.
  const QByteArray body =
      QByteArray::fromBase64(posts[0].value(QStringLiteral("body_base64")).toString().toLatin1());
  const QString entry = QString::fromUtf8(body);
  EXPECT_TRUE(entry.startsWith(QStringLiteral("# xmcd\r\n")));
  EXPECT_TRUE(entry.contains(QStringLiteral("\r\n# Submitted via: Varelune 2005\r\n")));
  EXPECT_TRUE(entry.contains(QStringLiteral("\r\nDISCID=") + discId + QStringLiteral("\r\n")));

  cddb::LookupResult read;
  // A "210 misc <discid>" status line is prepended, so the parser sees a complete server reply.
  cddb::parseEntryResponse(QStringLiteral("210 misc ") + discId + QStringLiteral("\r\n") + entry,
                           read);
  EXPECT_EQ(read.artistName, QString::fromUtf8("周杰倫 Jay"));
  EXPECT_EQ(read.albumName, QString::fromUtf8("葉惠美 第二版"));
  EXPECT_EQ(read.albumYear, QStringLiteral("2003"));
  EXPECT_EQ(read.albumGenre, QStringLiteral("Pop"));
  EXPECT_EQ(read.albumNotes, QString::fromUtf8("第一行\r\nsecond line"));
  // A new entry starts at revision 0.
  EXPECT_EQ(read.albumRevision, 0);
  EXPECT_EQ(read.trackNames,
            (QStringList{QString::fromUtf8("以父之名"), QStringLiteral("Mine Mine")}));
  EXPECT_EQ(read.trackNotes, (QStringList{QString(), QStringLiteral("note of two")}));

  // The control took the entry it submitted as its match.
  EXPECT_EQ(host->text(id::GetAlbumCategory), QStringLiteral("misc"));
  EXPECT_EQ(host->trackName(1), QString::fromUtf8("以父之名"));
}

// A host whose name or version holds line breaks adds no lines of its own
// to the entry the server receives.
TEST_F(SubmissionTest, TheHostsNameCannotAddLinesToTheEntry) {
  // Line breaks in the name and version try to inject DTITLE and DISCID lines.
  host->put(id::AppName, Variant::bstr(QStringLiteral("Varelune\r\nDTITLE=Evil / Evil")));
  host->put(id::AppVersion, Variant::bstr(QStringLiteral("2005\r\nDISCID=ffffffff\n#")));
  testing_support::whenShown<SubmitInfoWindow>("frmSubmitInfo", writeEntryByHand);
  EXPECT_EQ(host->lookup(kToc), MATCH_EXACT);
  const QList<QJsonObject> posts = submissions();
  ASSERT_EQ(posts.size(), 1);
  const QString entry = QString::fromUtf8(
      QByteArray::fromBase64(posts[0].value(QStringLiteral("body_base64")).toString().toLatin1()));
  QStringList lines = entry.split(QStringLiteral("\r\n"));
  // The entry ends with CRLF, so splitting leaves one empty string at the end.
  EXPECT_EQ(lines.takeLast(), QString());
  // The expected line shows each CR or LF turned into a space and each space inside the name
  // turned into an underscore.
  EXPECT_TRUE(lines.contains(
      QStringLiteral("# Submitted via: Varelune  DTITLE=Evil_/_Evil 2005  DISCID=ffffffff #")))
      << entry.toStdString();
  for (const QString &key : {QStringLiteral("DTITLE="), QStringLiteral("DISCID=")}) {
    // Only the entry's own DTITLE and DISCID lines may start with those keys.
    EXPECT_EQ(lines.filter(QRegularExpression(u'^' + key)).size(), 1) << key.toStdString();
  }
  // The DISCID is the disc's own, not the injected ffffffff.
  EXPECT_TRUE(lines.contains(QStringLiteral("DISCID=") + kDiscId));
  for (const QString &line : lines) {
    EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n')) << line.toStdString();
  }
}

TEST_F(SubmissionTest, ARefusedEntryIsNoSubmission) {
  // In this mode the server records the post but refuses it.
  ASSERT_TRUE(server->setMode(QStringLiteral("rejectsubmit")));
  testing_support::whenShown<SubmitInfoWindow>("frmSubmitInfo", writeEntryByHand);
  // A refused entry is not taken as a match, so the lookup still finds none.
  EXPECT_EQ(host->lookup(kToc), MATCH_NONE);
  EXPECT_EQ(submissions().size(), 1);
  // Track 1 stays empty because nothing from the refused entry was kept.
  EXPECT_EQ(host->trackName(1), QString());
}

TEST_F(SubmissionTest, CancelPostsNothing) {
  testing_support::whenShown<SubmitInfoWindow>("frmSubmitInfo",
                                               [](SubmitInfoWindow &w) { w.cmdCancel->click(); });
  EXPECT_EQ(host->lookup(kToc), MATCH_NONE);
  // Cancel ends the editor before anything is posted.
  EXPECT_TRUE(submissions().isEmpty());
}

TEST_F(SubmissionTest, ARevisionPresetsTheEditorWithTheMatch) {
  // A revision-4 entry in jazz whose first title is 300 characters long.
  ASSERT_TRUE(testing_support::writeXmcdEntry(
      db.path(), QStringLiteral("jazz"), kDiscId,
      {QStringLiteral("# xmcd"), QStringLiteral("# Revision: 4"), QStringLiteral("DISCID=06019002"),
       QString::fromUtf8("DTITLE=歌手 / 專輯"), QStringLiteral("DYEAR=1999"),
       QStringLiteral("DGENRE=Fusion"), QStringLiteral("TTITLE0=") + QString(300, u'a'),
       QStringLiteral("TTITLE1=Two"), QStringLiteral("EXTD=disc"), QStringLiteral("EXTT0=first"),
       QStringLiteral("EXTT1="), QStringLiteral("PLAYORDER=")}));
  ASSERT_EQ(host->lookup(kToc), MATCH_EXACT);
  // The handler serves the editor that ReviseMediaEntry opens, preset from the match.
  testing_support::whenShown<SubmitInfoWindow>("frmSubmitInfo", [](SubmitInfoWindow &w) {
    EXPECT_EQ(w.strArtist->text(), QString::fromUtf8("歌手"));
    EXPECT_EQ(w.cboCategory->currentText(), QStringLiteral("jazz"));
    // The category is locked to the match's own for a revision.
    EXPECT_FALSE(w.cboCategory->isEnabled());
    EXPECT_EQ(w.strTrack->text().size(), 300);  // a long preset is not cut
    w.optExt->click();
    EXPECT_EQ(w.strTrkNotes->text(), QStringLiteral("first"));
    // This selects the second track; selectAll then makes the typing replace "Two".
    w.cmdTrack[1]->click();
    QTest::mouseClick(w.strTrack, Qt::LeftButton);
    w.strTrack->selectAll();
    typeText(w.strTrack, QStringLiteral("Two (live)"));
    w.cmdSubmit->click();
  });
  EXPECT_EQ(host->call(id::ReviseMediaEntry, {DiscoraHost::bstr(kToc)}).value.lVal(), MATCH_EXACT);
  const QList<QJsonObject> posts = submissions();
  ASSERT_EQ(posts.size(), 1);
  const QString entry = QString::fromUtf8(
      QByteArray::fromBase64(posts[0].value(QStringLiteral("body_base64")).toString().toLatin1()));
  // The submitted revision is one more than the stored 4.
  EXPECT_TRUE(entry.contains(QStringLiteral("\r\n# Revision: 5\r\n")));
  EXPECT_TRUE(
      entry.contains(QStringLiteral("\r\nTTITLE0=") + QString(240, u'a') + QStringLiteral("\r\n")));
  EXPECT_TRUE(entry.contains(QStringLiteral("\r\nTTITLE1=Two (live)\r\n")));
  EXPECT_EQ(testing_support::recordedHeader(posts[0], QStringLiteral("Category")),
            QStringLiteral("jazz"));
}

}  // namespace
}  // namespace varelune::discora
