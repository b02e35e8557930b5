/*
 * Drives SimulatedMmcDrive with raw command blocks against cue-sheet images built per test, and
 * checks the answers byte by byte. It covers INQUIRY, READ TOC in several formats, sense data for
 * refused commands, and door lock and eject through the drive-state functions. The second half
 * calls cdTextPacks and cdTextCrc directly on CueSheet values. Those tests cover pack numbering,
 * the track and position bytes, the trailing size packs, and how an oversized field is shortened
 * to fit 256 packs.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QTemporaryDir>

#include "platform/cdrom/cdtextpacks.h"
#include "platform/cdrom/simulatedmmc.h"
#include "tests/support/discimage.h"
#include "tests/support/fixtures.h"

using namespace varelune::cdrom;
using testing_support::DataTrack;

namespace {

class SimulatedDrive : public ::testing::Test {
 protected:
  // Each test gets its own state folder, so a tray opened or a door locked in one test cannot
  // carry into the next.
  void SetUp() override {
    setenv("VARELUNE_CD_STATE", qPrintable(dir_.filePath(QStringLiteral("state"))), 1);
  }
  void TearDown() override { unsetenv("VARELUNE_CD_STATE"); }

  // Builds the Drive by hand instead of scanning, with the image flag set and the device pointing
  // at the cue file. The image is kept in image_ so that tests can read its track offsets or
  // overwrite its cue.
  Drive imageDrive(const testing_support::DiscImageSpec &spec) {
    image_ = testing_support::makeDiscImage(dir_.path(), spec);
    EXPECT_TRUE(image_.ok);
    Drive drive;
    drive.device = image_.cuePath.toStdString();
    drive.image = true;
    drive.vendor = "Varelune";
    drive.model = "disc";
    drive.revision = "1.0";
    return drive;
  }

  // Sends a command and returns the data that came back.
  std::vector<std::uint8_t> send(ScsiTransport &drive, std::vector<std::uint8_t> cdb,
                                 ScsiOutcome *outcome, std::size_t length = 4612) {
    // 4612 is the default allocation length. The buffer is then shrunk to the transferred count,
    // so size checks see only the bytes that came back.
    std::vector<std::uint8_t> buffer(length, 0);
    ScsiCommand command;
    command.cdb = std::move(cdb);
    command.direction = DataDirection::In;
    command.buffer = buffer.data();
    command.length = length;
    *outcome = drive.execute(command);
    buffer.resize(outcome->transferred);
    return buffer;
  }

  QTemporaryDir dir_;
  testing_support::DiscImage image_;
};

}  // namespace

TEST_F(SimulatedDrive, InquiryNamesTheDrive) {
  SimulatedMmcDrive drive(imageDrive(testing_support::plainDisc(1)));
  ScsiOutcome outcome;
  const auto data = send(drive, {0x12, 0, 0, 0, 36, 0}, &outcome);
  ASSERT_TRUE(outcome.ok());
  ASSERT_EQ(data.size(), 36u);
  EXPECT_EQ(data[0], 0x05);  // CD/DVD device
  // The vendor is compared over bytes 8 to 15 and the model over the first four bytes from 16.
  EXPECT_EQ(std::string(data.begin() + 8, data.begin() + 16), "Varelune");
  EXPECT_EQ(std::string(data.begin() + 16, data.begin() + 20), "disc");
}

TEST_F(SimulatedDrive, TocInMsfAndLba) {
  auto spec = testing_support::plainDisc(2, 100);
  spec.data = DataTrack::Last;
  SimulatedMmcDrive drive(imageDrive(spec));
  ScsiOutcome outcome;
  auto msf = send(drive, readTocCommand(0, true, 804), &outcome);
  ASSERT_TRUE(outcome.ok());
  // Three tracks plus the lead-out give four eight-byte descriptors after the four-byte header.
  ASSERT_EQ(msf.size(), 4u + 8 * 4);
  // The length field counts everything after itself, so it is two less than the answer size.
  EXPECT_EQ((msf[0] << 8 | msf[1]), int(msf.size()) - 2);
  EXPECT_EQ(msf[2], 1);
  EXPECT_EQ(msf[3], 3);
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t *d = msf.data() + 4 + 8 * i;
    // An MSF address converts to frames as minutes*4500 + seconds*75 + frames, which is compared
    // with the image's offset for that entry.
    EXPECT_EQ(d[5] * 4500 + d[6] * 75 + d[7], image_.offsets[i]) << i;
    EXPECT_EQ(d[1] >> 4, 1);                      // ADR 1
    // Control nibble 4 marks data; the lead-out carries the same control as the data track before
    // it.
    EXPECT_EQ(d[1] & 0x0F, i >= 2 ? 4 : 0) << i;  // data track and lead-out after it
  }
  // The fourth descriptor is the lead-out, whose track byte is 0xAA.
  EXPECT_EQ(msf[4 + 8 * 3 + 2], 0xAA);
  const auto lba = send(drive, readTocCommand(0, false, 804), &outcome);
  const std::uint8_t *d = lba.data() + 4 + 8;
  // LBA addresses count from MSF 00:02:00, so the second track's LBA is its frame offset minus
  // 150.
  EXPECT_EQ((d[4] << 24 | d[5] << 16 | d[6] << 8 | d[7]), image_.offsets[1] - 150);
  // The allocation length cuts the answer.
  EXPECT_EQ(send(drive, readTocCommand(0, true, 12), &outcome).size(), 12u);
}

TEST_F(SimulatedDrive, FullTocHasTheSessions) {
  auto spec = testing_support::plainDisc(2, 100);
  spec.data = DataTrack::Last;
  SimulatedMmcDrive drive(imageDrive(spec));
  ScsiOutcome outcome;
  // Format 2 answers with 11-byte entries after a 4-byte header; header byte 3 is the last
  // session.
  const auto raw = send(drive, readTocCommand(2, true, 4612), &outcome);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(raw[3], 2);  // last session
  int points = 0;
  for (std::size_t at = 4; at + 11 <= raw.size(); at += 11) {
    const std::uint8_t *e = raw.data() + at;
    // Byte 3 of an entry is its point. The entry for track 3 must belong to session 2 and carry
    // the track's start in bytes 8 to 10.
    if (e[3] == 3) {
      EXPECT_EQ(e[0], 2);
      EXPECT_EQ(e[8] * 4500 + e[9] * 75 + e[10], image_.offsets[2]);
    }
    ++points;
  }
  // Every whole 11-byte entry is counted, and this disc must produce nine.
  EXPECT_EQ(points, 3 + 2 + 3 + 1);
}

TEST_F(SimulatedDrive, CdTextPacksWithTheirCrc) {
  testing_support::DiscImageSpec spec;
  spec.title = QStringLiteral("An album title that needs two packs");
  spec.performer = QStringLiteral("Band");
  spec.tracks = {{75, QStringLiteral("One"), {}}, {75, QStringLiteral("Two"), {}}};
  SimulatedMmcDrive drive(imageDrive(spec));
  ScsiOutcome outcome;
  // Format 5 returns the CD-Text packs, 18 bytes each, after a 4-byte header.
  const auto data = send(drive, readTocCommand(5, true, 4612), &outcome);
  ASSERT_TRUE(outcome.ok());
  ASSERT_EQ((data.size() - 4) % 18, 0u);
  const std::size_t packs = (data.size() - 4) / 18;
  std::string titles;
  for (std::size_t i = 0; i < packs; ++i) {
    const std::uint8_t *pack = data.data() + 4 + 18 * i;
    // Byte 2 numbers the packs from 0 in order.
    EXPECT_EQ(pack[2], i);
    // The CRC covers the first 16 bytes and is stored high byte first in bytes 16 and 17.
    EXPECT_EQ(cdTextCrc(pack, 16), (pack[16] << 8 | pack[17])) << i;
    if (pack[0] == 0x80) titles.append(reinterpret_cast<const char *>(pack + 4), 12);
  }
  // Title packs carry 12 text bytes each. The joined text is cut one byte past its last non-zero
  // byte, which keeps the final NUL after "Two": 35 + 1 + 3 + 1 + 3 + 1 = 44.
  EXPECT_EQ(titles.substr(0, titles.find_last_not_of('\0') + 2),
            std::string("An album title that needs two packs\0One\0Two\0", 44));
  EXPECT_EQ(data[4 + 18 * (packs - 1)], 0x8F);  // size information last
}

TEST_F(SimulatedDrive, SenseForNoCdTextNoMediumAndOpenTray) {
  const Drive image = imageDrive(testing_support::plainDisc(2));
  SimulatedMmcDrive drive(image);
  ScsiOutcome outcome;
  // A disc made without CD-Text answers format 5 with CHECK CONDITION, an illegal-request key and
  // an invalid-field ASC.
  send(drive, readTocCommand(5, true, 4612), &outcome);
  EXPECT_EQ(outcome.scsiStatus, kScsiCheckCondition);
  EXPECT_EQ(outcome.senseKey(), sense::kIllegalRequest);
  EXPECT_EQ(outcome.asc(), sense::kInvalidFieldInCdb);

  ASSERT_TRUE(setTrayOpen(image, true));
  // While the tray is open, even this all-zero block is answered not ready with qualifier 2; once
  // the tray is closed, the same block succeeds.
  send(drive, {0, 0, 0, 0, 0, 0}, &outcome);
  EXPECT_EQ(outcome.senseKey(), sense::kNotReady);
  EXPECT_EQ(outcome.asc(), sense::kMediumNotPresent);
  EXPECT_EQ(outcome.ascq(), 2);
  ASSERT_TRUE(setTrayOpen(image, false));
  send(drive, {0, 0, 0, 0, 0, 0}, &outcome);
  EXPECT_TRUE(outcome.ok());

  // Emptying the cue file leaves the tray closed but the disc unreadable, which reports qualifier
  // 1 instead of 2.
  testing_support::writeFile(image_.cuePath, {});
  send(drive, readTocCommand(0, true, 804), &outcome);
  EXPECT_EQ(outcome.senseKey(), sense::kNotReady);
  EXPECT_EQ(outcome.asc(), sense::kMediumNotPresent);
  EXPECT_EQ(outcome.ascq(), 1);
  // A read with a one-block length also fails while the cue sheet is empty.
  send(drive, {0xA8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, &outcome);
  EXPECT_FALSE(outcome.ok());
}

TEST_F(SimulatedDrive, MediumRemovalAndEject) {
  const Drive image = imageDrive(testing_support::plainDisc(1));
  SimulatedMmcDrive drive(image);
  ScsiOutcome outcome;
  send(drive, {0x1E, 0, 0, 0, 0x01, 0}, &outcome);  // prevent
  ASSERT_TRUE(outcome.ok());
  // The lock is read back with isDoorLocked on the Drive, outside this SimulatedMmcDrive object.
  EXPECT_TRUE(isDoorLocked(image));
  send(drive, {0x1B, 0, 0, 0, 0x02, 0}, &outcome);  // eject
  // Eject is refused while the door is locked, and the status stays Ready.
  EXPECT_EQ(outcome.senseKey(), sense::kIllegalRequest);
  EXPECT_EQ(outcome.asc(), sense::kRemovalPrevented);
  EXPECT_EQ(driveStatus(image), DriveStatus::Ready);
  send(drive, {0x1E, 0, 0, 0, 0x00, 0}, &outcome);  // allow
  EXPECT_FALSE(isDoorLocked(image));
  send(drive, {0x1B, 0, 0, 0, 0x02, 0}, &outcome);
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(driveStatus(image), DriveStatus::TrayOpen);
  // Load closes the tray, and the status returns to Ready.
  send(drive, {0x1B, 0, 0, 0, 0x03, 0}, &outcome);  // load
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(driveStatus(image), DriveStatus::Ready);
}

TEST(CdTextPacks, CrcIsTheInvertedCcittCrc) {
  // CRC-16/XMODEM of "123456789" is 0x31C3; CD-Text stores it inverted.
  const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // 0x31C3 with every bit flipped is 0xCE3C.
  EXPECT_EQ(cdTextCrc(check, sizeof check), 0xCE3C);
}

namespace {

// Tracks are numbered consecutively from firstTrack, one per title; the track performers stay
// empty.
CueSheet sheetOf(std::string discTitle, std::string discPerformer, int firstTrack,
                 std::vector<std::string> titles) {
  CueSheet sheet;
  sheet.text.title = std::move(discTitle);
  sheet.text.performer = std::move(discPerformer);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    CueTrack track;
    track.number = firstTrack + int(i);
    track.text.title = titles[i];
    sheet.tracks.push_back(track);
  }
  return sheet;
}

// The bytes of the packs of one type, payloads joined.
std::string payloadOf(const std::vector<CdTextPack> &packs, std::uint8_t type) {
  // The payload is bytes 4 to 15 of each pack; the two CRC bytes after it are left out.
  std::string bytes;
  for (const CdTextPack &pack : packs)
    if (pack[0] == type) bytes.append(reinterpret_cast<const char *>(pack.data() + 4), 12);
  return bytes;
}

}  // namespace

// As a drive sends them: a pack's track byte is the track of its first text
// byte, byte 3 how many bytes of that string came before it.
TEST(CdTextPacks, TrackBytesAndCharacterPositions) {
  using namespace std::string_literals;
  struct Text {
    int track, position;
    std::string payload;
  };
  // In the first case "Album\0Five\0S" fills exactly one pack, so the next pack starts inside
  // "Six", with track 6 and one byte already sent. In the third case the position reads 15 even
  // though 23 bytes of the title came before it.
  const struct {
    const char *name;
    CueSheet sheet;
    std::vector<Text> titles;
    int first, last;
  } cases[] = {
      {"first track five",
       sheetOf("Album", "", 5, {"Five", "Six"}),
       {{0, 0, "Album\0Five\0S"s}, {6, 1, "ix\0"s + std::string(9, '\0')}},
       5,
       6},
      {"disc title of one pack",
       sheetOf("Twelve bytes", "", 1, {"One"}),
       {{0, 0, "Twelve bytes"s}, {0, 12, "\0One\0"s + std::string(7, '\0')}},
       1,
       1},
      {"title over three packs",
       sheetOf("", "", 3, {"A title that runs over three packs"}),
       {{0, 0, "\0A title tha"s}, {3, 11, "t runs over "s}, {3, 15, "three packs\0"s}},
       3,
       3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CdTextPack> packs = cdTextPacks(c.sheet);
    // Three packs follow the title packs; the first is the 0x8F size pack, with the first and last
    // track numbers in bytes 5 and 6.
    ASSERT_EQ(packs.size(), c.titles.size() + 3);
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      EXPECT_EQ(packs[i][0], 0x80);
      EXPECT_EQ(packs[i][1], c.titles[i].track) << i;
      EXPECT_EQ(packs[i][3], c.titles[i].position) << i;
      EXPECT_EQ(std::string(packs[i].begin() + 4, packs[i].begin() + 16), c.titles[i].payload) << i;
    }
    const CdTextPack &size = packs[c.titles.size()];
    EXPECT_EQ(size[0], 0x8F);
    EXPECT_EQ(size[5], c.first);
    EXPECT_EQ(size[6], c.last);
  }
}

// A field too long for the block loses whole packs at its end; every other
// field and every string end stays.
TEST(CdTextPacks, ALongFieldIsCutAndTheOthersStay) {
  using namespace std::string_literals;
  // In each case the block fills all 256 packs. Only the over-long field is shortened, while the
  // others, such as "Band" and each short track title, stay whole with their terminating NULs.
  const struct {
    const char *name;
    CueSheet sheet;
    std::string titles, performers;
  } cases[] = {
      {"disc title of 4000 bytes", sheetOf(std::string(4000, 'L'), "Band", 1, {"One", "Two"}),
       std::string(3004, 'L') + "\0One\0Two\0"s, "Band\0\0\0"s},
      {"track title of 5000 bytes",
       sheetOf("", "Band", 1, {"First", std::string(5000, 'M'), "Third"}),
       "\0First\0"s + std::string(3008, 'M') + "\0Third\0"s, "Band\0\0\0\0"s},
      {"two long titles", sheetOf(std::string(2000, 'A'), "", 1, {std::string(2500, 'B')}),
       std::string(2000, 'A') + "\0"s + std::string(1024, 'B') + "\0"s, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CdTextPack> packs = cdTextPacks(c.sheet);
    // 256 packs is the full block, so every case sits at the limit.
    ASSERT_EQ(packs.size(), 256u);
    for (std::size_t i = 0; i < packs.size(); ++i) {
      EXPECT_EQ(packs[i][2], i);
      EXPECT_EQ(cdTextCrc(packs[i].data(), 16), (packs[i][16] << 8 | packs[i][17])) << i;
    }
    std::string titles = payloadOf(packs, 0x80);
    // Keeps one NUL after the last text byte, which is why each expected string ends with "\0".
    titles.resize(titles.find_last_not_of('\0') + 2);
    EXPECT_EQ(titles, c.titles);
    std::string performers = payloadOf(packs, 0x81);
    // Only the start is compared, since the performer packs can carry padding after the
    // terminators.
    EXPECT_EQ(performers.substr(0, c.performers.size()), c.performers);
    EXPECT_EQ(packs.back()[0], 0x8F);
  }
}
