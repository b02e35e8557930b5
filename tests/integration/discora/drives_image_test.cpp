// Disc images as drives, read through the control's three readers and AUTO,
// and a whole lookup of an image against the loopback CDDB server.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QDir>
#include <QTemporaryDir>

#include "discora/discsource.h"
#include "discora/librarystate.h"
#include "platform/cdrom/drivestate.h"
#include "platform/cdrom/drivetable.h"
#include "tests/support/cddbserver.h"
#include "tests/support/discimage.h"
#include "tests/support/discorahost.h"
#include "tests/support/fixtures.h"

namespace varelune::discora {
namespace {

using testing_support::DataTrack;
using testing_support::DiscImage;
using testing_support::DiscImageSpec;
using testing_support::DiscoraHost;
namespace id = dispid;

// One test disc: its name for failure messages, its image, and the CD-Text the SCSI readers should
// give.
struct Disc {
  const char *name;
  DiscImage image;
  QString cdText;  // what the SCSI readers give
};

class ImageDrives : public ::testing::Test {
 protected:
  // Creates six images, from plain discs to one of 99 tracks and discs with a data track first or
  // last, then three broken cues. All of them are listed as drives.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    setenv("VARELUNE_CD_STATE", qPrintable(dir_->filePath(QStringLiteral("state"))), 1);
    // The lambda uses the static members directly, so discs_ must exist before its first call.
    auto make = [](const char *name, DiscImageSpec spec, QString cdText) {
      spec.name = QLatin1String(name);
      discs_->push_back({name, testing_support::makeDiscImage(dir_->path(), spec), cdText});
    };
    discs_ = new std::vector<Disc>;
    make("plain", testing_support::plainDisc(3, 90), {});
    DiscImageSpec cdText;
    cdText.title = QStringLiteral("Album");
    cdText.performer = QStringLiteral("Band");
    cdText.tracks = {{100, QStringLiteral("One"), QStringLiteral("Singer")},
                     {110, QStringLiteral("Two"), {}}};
    // The expected text holds the album performer, the title, four empty fields, then the track
    // titles, each followed by '|'; the track performer "Singer" does not appear.
    make("cdtext", cdText, QStringLiteral("Band|Album||||One|Two|"));
    DiscImageSpec dataLast = testing_support::plainDisc(2, 80);
    dataLast.data = DataTrack::Last;
    make("datalast", dataLast, {});
    make("tracks99", testing_support::plainDisc(99, 4), {});
    make("nocdtext", testing_support::plainDisc(4, 60), {});
    DiscImageSpec dataFirst = testing_support::plainDisc(2, 70);
    dataFirst.data = DataTrack::First;
    make("datafirst", dataFirst, {});

    // Broken media: an empty cue, a cue naming a missing bin, a cue that
    // does not parse.
    testing_support::writeFile(dir_->filePath(QStringLiteral("empty.cue")), {});
    testing_support::writeFile(
        dir_->filePath(QStringLiteral("nobin.cue")),
        "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    testing_support::writeFile(dir_->filePath(QStringLiteral("junk.cue")),
                               "\x01\x02 not a sheet\n");
    QStringList cues;
    for (const Disc &disc : *discs_) cues << disc.image.cuePath;
    // The broken cues come after the good ones, so they also get drive letters.
    for (const char *broken : {"empty.cue", "nobin.cue", "junk.cue"})
      cues << dir_->filePath(QLatin1String(broken));
    setenv("VARELUNE_CD_IMAGES", qPrintable(cues.join(u':')), 1);
    cdrom::rescanDriveTable();
  }
  static void TearDownTestSuite() {
    unsetenv("VARELUNE_CD_IMAGES");
    cdrom::rescanDriveTable();
    unsetenv("VARELUNE_CD_STATE");
    delete discs_;
    delete dir_;
  }
  void SetUp() override {
    libraryState() = LibraryState{};
    setDiscSource(nullptr);  // the drives of the table
    for (const Disc &disc : *discs_) ASSERT_TRUE(disc.image.ok) << disc.name;
  }
  void TearDown() override { libraryState() = LibraryState{}; }

  // "E:" for the drive of a cue.
  static QString driveOf(const QString &cuePath) {
    for (const cdrom::Drive &drive : cdrom::driveTable())
      if (QString::fromStdString(drive.device) == cuePath)
        return QChar::fromLatin1(drive.letter) + u':';
    return {};
  }
  // Writes the reader kind on the host before the call; the host keeps it and the last read for
  // later calls.
  static QString readToc(DiscoraHost &host, qint32 kind, const QString &drive) {
    host.put(id::CDDBInterface, DiscoraHost::i4(kind));
    return host.call(id::GetMediaTOC, {DiscoraHost::bstr(drive)}).value.bstrVal();
  }

  static QTemporaryDir *dir_;
  static std::vector<Disc> *discs_;
};
QTemporaryDir *ImageDrives::dir_ = nullptr;
std::vector<Disc> *ImageDrives::discs_ = nullptr;

TEST_F(ImageDrives, EveryReaderGivesTheTocAndTheDiscId) {
  const struct {
    const char *name;
    qint32 kind;
  } readers[] = {{"SPTI", SPTI}, {"ASPI", ASPI}, {"MCI", MCI}, {"AUTO", AUTO}};
  // Each disc is read by each reader, and each read needs a drive letter first.
  for (const Disc &disc : *discs_) {
    const QString drive = driveOf(disc.image.cuePath);
    ASSERT_FALSE(drive.isEmpty()) << disc.name;
    for (const auto &reader : readers) {
      SCOPED_TRACE(std::string(disc.name) + " " + reader.name);
      // A fresh host per reader, so no state carries over from the previous read.
      DiscoraHost host;
      const QString toc = readToc(host, reader.kind, drive);
      EXPECT_EQ(toc, disc.image.tocText());
      // MCI gives no CD-Text; the SCSI readers give the expected text, which is empty for discs
      // without it.
      EXPECT_EQ(host.text(id::GetCdText), reader.kind == MCI ? QString() : disc.cdText);
      EXPECT_EQ(host.text(id::CalMediaID, {DiscoraHost::bstr(toc)}), disc.image.discId());
      // A successful read makes that drive the library's current drive.
      EXPECT_EQ(libraryState().currentDrive, drive);
    }
  }
}

TEST_F(ImageDrives, CdRomsAndVolumeSerials) {
  QString letters;
  for (const cdrom::Drive &drive : cdrom::driveTable())
    letters += QChar::fromLatin1(drive.letter).toLower() + u'|';
  DiscoraHost host;
  EXPECT_EQ(host.call(id::GetCdRoms).value.bstrVal(), letters);
  EXPECT_TRUE(
      letters.startsWith(cdrom::driveTable().front().image ? QStringLiteral("d|") : QString()));
  QStringList serials;
  for (const Disc &disc : *discs_) {
    const QString serial =
        host.call(id::GetMediaInfo, {DiscoraHost::bstr(driveOf(disc.image.cuePath))})
            .value.bstrVal();
    // Each serial is eight upper-case characters.
    EXPECT_EQ(serial.size(), 8) << disc.name;
    EXPECT_EQ(serial, serial.toUpper());
    serials << serial;
  }
  serials.removeDuplicates();
  // No two discs share a serial.
  EXPECT_EQ(serials.size(), qsizetype(discs_->size()));
  // The volume serial of an audio CD: MSF sums, plus the length under three tracks.
  const DiscImage &plain = discs_->front().image;
  std::uint32_t sum = 0;
  for (int i = 0; i < plain.trackCount(); ++i) {
    const int f = plain.offsets[i];
    // Each track's frame offset is packed as minutes<<16 | seconds<<8 | frames and added to the
    // sum; f = 150 gives 0 min, 2 s, 0 frames, so 0x000200 is added.
    sum += std::uint32_t(f / 4500) << 16 | std::uint32_t(f / 75 % 60) << 8 | std::uint32_t(f % 75);
  }
  // The expected serial is the sum in upper-case hex, zero-padded to eight characters.
  EXPECT_EQ(serials.front(), QString::number(sum, 16).toUpper().rightJustified(8, u'0'));
}

TEST_F(ImageDrives, BrokenMediaFailTheReadersAndChangeNothing) {
  const Disc &good = (*discs_)[1];
  DiscoraHost host;
  // A good read comes first, so the CD-Text checked after each failure comes from it.
  ASSERT_EQ(readToc(host, AUTO, driveOf(good.image.cuePath)), good.image.tocText());
  const QByteArray cue = testing_support::readFile(good.image.cuePath);
  const QByteArray bin = testing_support::readFile(good.image.binPath);
  for (const char *broken : {"empty.cue", "nobin.cue", "junk.cue"}) {
    SCOPED_TRACE(broken);
    const QString path = dir_->filePath(QLatin1String(broken));
    const QString drive = driveOf(path);
    ASSERT_FALSE(drive.isEmpty());
    // Each broken cue's bytes are kept to show that the failing readers write nothing.
    const QByteArray before = testing_support::readFile(path);
    for (qint32 kind : {qint32(AUTO), qint32(SPTI), qint32(ASPI), qint32(MCI)})
      EXPECT_EQ(readToc(host, kind, drive), QString()) << kind;
    EXPECT_EQ(host.text(id::GetCdText), good.cdText);  // the last good read stands
    // A broken medium gives no volume serial either.
    EXPECT_EQ(host.call(id::GetMediaInfo, {DiscoraHost::bstr(drive)}).value.bstrVal(), QString());
    EXPECT_EQ(testing_support::readFile(path), before);
  }
  // The good image's cue and bin are unchanged, and the image still reads.
  EXPECT_EQ(testing_support::readFile(good.image.cuePath), cue);
  EXPECT_EQ(testing_support::readFile(good.image.binPath), bin);
  EXPECT_EQ(readToc(host, AUTO, driveOf(good.image.cuePath)), good.image.tocText());
  // No drive of that letter, and no letter at all.
  EXPECT_EQ(readToc(host, AUTO, QStringLiteral("Y:")), QString());
  EXPECT_EQ(readToc(host, AUTO, QString()), QString());
}

TEST_F(ImageDrives, OpenTrayAndVanishedImage) {
  const Disc &disc = (*discs_)[0];
  const QString drive = driveOf(disc.image.cuePath);
  // A Drive naming the same cue as an image stands for that drive when opening its tray.
  cdrom::Drive image;
  image.device = disc.image.cuePath.toStdString();
  image.image = true;
  ASSERT_TRUE(cdrom::setTrayOpen(image, true));
  DiscoraHost host;
  // With the tray open, no reader gives a TOC.
  for (qint32 kind : {qint32(AUTO), qint32(SPTI), qint32(ASPI), qint32(MCI)})
    EXPECT_EQ(readToc(host, kind, drive), QString()) << kind;
  EXPECT_EQ(host.call(id::GetMediaInfo, {DiscoraHost::bstr(drive)}).value.bstrVal(), QString());
  // Closing the tray makes the same drive readable again.
  ASSERT_TRUE(cdrom::setTrayOpen(image, false));
  EXPECT_EQ(readToc(host, AUTO, drive), disc.image.tocText());

  const QString moved = disc.image.cuePath + QStringLiteral(".away");
  ASSERT_TRUE(QFile::rename(disc.image.cuePath, moved));
  // With the cue gone, the drive still exists but the read fails.
  EXPECT_EQ(readToc(host, AUTO, drive), QString());
  // The cue is moved back so later tests find the image.
  ASSERT_TRUE(QFile::rename(moved, disc.image.cuePath));
}

TEST_F(ImageDrives, WholeLookupOfAnImage) {
  const Disc &disc = (*discs_)[1];
  QTemporaryDir db;
  // The entry is filed under "rock" with the disc's own id, so the server can find it for that
  // TOC.
  ASSERT_TRUE(testing_support::writeXmcdEntry(
      db.path(), QStringLiteral("rock"), disc.image.discId(),
      {QStringLiteral("# xmcd"), QStringLiteral("# Revision: 2"),
       QStringLiteral("DISCID=") + disc.image.discId(), QStringLiteral("DTITLE=Band / Album"),
       QStringLiteral("DYEAR=2004"), QStringLiteral("DGENRE=Rock"),
       QStringLiteral("TTITLE0=One (entry)"), QStringLiteral("TTITLE1=Two (entry)"),
       QStringLiteral("EXTD="), QStringLiteral("EXTT0="), QStringLiteral("EXTT1="),
       QStringLiteral("PLAYORDER=")}));
  testing_support::CddbServer server(db.path());
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  DiscoraHost host;
  host.put(id::CDDBServer, DiscoraHost::bstr(server.server()));
  host.put(id::EmailAddress, DiscoraHost::bstr(QStringLiteral("tester@example.org")));
  // With first match on, the lookup takes the match without showing a chooser.
  host.put(id::UseFirstMatch, DiscoraHost::boolean(true));
  const QString toc = readToc(host, AUTO, driveOf(disc.image.cuePath));
  ASSERT_EQ(toc, disc.image.tocText());
  ASSERT_EQ(host.lookup(toc), MATCH_EXACT);
  // The lookup reports no errors through the host.
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(host.text(id::GetMediaID), disc.image.discId());
  EXPECT_EQ(host.text(id::GetAlbumName), QStringLiteral("Album"));
  // The track names come from the entry, not from the disc's CD-Text titles "One" and "Two".
  EXPECT_EQ(host.trackName(1), QStringLiteral("One (entry)"));
  EXPECT_EQ(host.trackName(2), QStringLiteral("Two (entry)"));
}

}  // namespace
}  // namespace varelune::discora
