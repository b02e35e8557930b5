// The MCI and ASPI layers over a table of disc images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <QTemporaryDir>

#include "platform/cdrom/aspi.h"
#include "platform/cdrom/drivestate.h"
#include "platform/cdrom/mci.h"
#include "platform/cdrom/scsi.h"
#include "tests/support/discimage.h"

using namespace varelune::cdrom;

namespace {

// Shares one pair of disc images across the whole suite. The environment is set and the drive
// table rescanned once, and each test finds its image's drive by cue path.
class ImageTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // These are static pointers because SetUpTestSuite runs before any fixture object exists;
    // TearDownTestSuite deletes them.
    dir_ = new QTemporaryDir;
    // Points the drive state into the temporary folder, so tray changes made in these tests stay
    // inside it.
    setenv("VARELUNE_CD_STATE", qPrintable(dir_->filePath(QStringLiteral("state"))), 1);
    auto spec = testing_support::plainDisc(2, 75);
    // Track 2 fills the disc to 45000 frames at 75 per second, which makes its length a whole
    // number of minutes.
    spec.tracks[1].frames = 45000 - 75;  // 10:00:00 in all
    first_ = new testing_support::DiscImage(
        testing_support::makeDiscImage(dir_->filePath(QStringLiteral("a")), spec));
    second_ = new testing_support::DiscImage(testing_support::makeDiscImage(
        dir_->filePath(QStringLiteral("b")), testing_support::plainDisc(1, 300)));
    // Images are listed colon-separated. The rescan after setenv is what makes driveTable() show
    // them.
    setenv("VARELUNE_CD_IMAGES", qPrintable(first_->cuePath + u':' + second_->cuePath), 1);
    rescanDriveTable();
  }
  static void TearDownTestSuite() {
    // The image list is removed and the table rescanned before the files are deleted, so later
    // suites see no drives that point at deleted cue files.
    unsetenv("VARELUNE_CD_IMAGES");
    rescanDriveTable();
    unsetenv("VARELUNE_CD_STATE");
    delete first_;
    delete second_;
    delete dir_;
  }
  // Matches a drive whose device equals the image's cue path; returns -1 when no drive matches.
  static int indexOf(const testing_support::DiscImage &image) {
    for (const Drive &drive : driveTable())
      if (drive.device == image.cuePath.toStdString()) return drive.index;
    return -1;
  }
  // Builds the MCI element name, a drive letter followed by a colon, for example "F:".
  static std::string elementOf(const testing_support::DiscImage &image) {
    return std::string(1, driveTable()[std::size_t(indexOf(image))].letter) + ":";
  }

  static QTemporaryDir *dir_;
  static testing_support::DiscImage *first_;
  static testing_support::DiscImage *second_;
};
QTemporaryDir *ImageTable::dir_ = nullptr;
testing_support::DiscImage *ImageTable::first_ = nullptr;
testing_support::DiscImage *ImageTable::second_ = nullptr;

std::uint32_t status(MCIDEVICEID id, std::uint32_t item, std::uint32_t track, MCIERROR *error) {
  MCI_STATUS_PARMS parameters;
  parameters.dwItem = item;
  parameters.dwTrack = track;
  *error = mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | (track ? MCI_TRACK : 0), &parameters);
  return std::uint32_t(parameters.dwReturn);
}

}  // namespace

TEST_F(ImageTable, MciAnswersFromTheDisc) {
  const std::string element = elementOf(*first_);
  MCI_OPEN_PARMS open;
  open.lpstrDeviceType = "cdaudio";
  open.lpstrElementName = element.c_str();
  ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open), 0u);
  MCI_SET_PARMS set;
  set.dwTimeFormat = MCI_FORMAT_MSF;
  ASSERT_EQ(mciSendCommandA(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, &set), 0u);
  MCIERROR error = 0;
  EXPECT_EQ(status(open.wDeviceID, MCI_STATUS_NUMBER_OF_TRACKS, 0, &error), 2u);
  // Minutes, seconds and frames fill the low three bytes. Track 1 starts 150 frames in, and track
  // 2 starts 75 frames (one second) after that.
  EXPECT_EQ(status(open.wDeviceID, MCI_STATUS_POSITION, 1, &error), 0u | 2 << 8);  // 00:02:00
  EXPECT_EQ(status(open.wDeviceID, MCI_STATUS_POSITION, 2, &error), 0u | 3 << 8);  // 00:03:00
  // 44925 frames, one frame short: 09:58:74.
  EXPECT_EQ(status(open.wDeviceID, MCI_STATUS_LENGTH, 2, &error), 9u | 58 << 8 | 74 << 16);
  EXPECT_EQ(error, 0u);
  // The disc has two tracks, so track 3 is out of range.
  status(open.wDeviceID, MCI_STATUS_POSITION, 3, &error);
  EXPECT_EQ(error, MCIERR_OUTOFRANGE);
  MCI_GENERIC_PARMS close;
  EXPECT_EQ(mciSendCommandA(open.wDeviceID, MCI_CLOSE, MCI_WAIT, &close), 0u);
  // A second close of the same ID fails because the first close released it.
  EXPECT_EQ(mciSendCommandA(open.wDeviceID, MCI_CLOSE, MCI_WAIT, &close), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(ImageTable, MciRefusals) {
  MCI_OPEN_PARMS open;
  open.lpstrDeviceType = "cdaudio";
  // Each of these is refused: an unknown letter, an empty name, a letter without a colon, and a
  // device-namespace prefix.
  for (const char *element : {"Y:", "", "E", "\\\\.\\"}) {
    open.lpstrElementName = element;
    EXPECT_NE(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open), 0u) << element;
  }
  const std::string element = elementOf(*second_);
  open.lpstrElementName = element.c_str();
  open.lpstrDeviceType = "waveaudio";
  // A valid image letter still does not open under another device type.
  EXPECT_NE(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open), 0u);
  // An open tray: the device opens, but its status fails at once.
  open.lpstrDeviceType = "cdaudio";
  ASSERT_TRUE(setTrayOpen(indexOf(*second_), true));
  ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open), 0u);
  MCIERROR error = 0;
  status(open.wDeviceID, MCI_STATUS_NUMBER_OF_TRACKS, 0, &error);
  EXPECT_EQ(error, MCIERR_DEVICE_NOT_READY);
  MCI_SET_PARMS set;
  // MSF was accepted in the previous test; value 10 is refused with its own error.
  set.dwTimeFormat = 10;  // TMSF is not offered
  EXPECT_EQ(mciSendCommandA(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, &set),
            MCIERR_BAD_TIME_FORMAT);
  MCI_GENERIC_PARMS close;
  mciSendCommandA(open.wDeviceID, MCI_CLOSE, MCI_WAIT, &close);
  ASSERT_TRUE(setTrayOpen(indexOf(*second_), false));
}

TEST_F(ImageTable, AspiAdapterTargetsAndCommands) {
  // Only the low 16 bits are checked, and they must be nonzero.
  EXPECT_NE(CheckASP32InitializedEx() & 0xFFFF, 0u);
  // Expects SS_COMP in the second byte and an adapter count of 1 in the low byte.
  EXPECT_EQ(GetASPI32SupportInfoEx(), std::uint32_t(SS_COMP) << 8 | 1);
  SRB_HAInquiry inquiry;
  SendASPI32CommandEx(&inquiry);
  EXPECT_EQ(inquiry.SRB_Status, SS_COMP);
  inquiry.SRB_HaId = 1;
  SendASPI32CommandEx(&inquiry);
  // Only host adapter 0 exists, so adapter 1 reports SS_INVALID_HA.
  EXPECT_EQ(inquiry.SRB_Status, SS_INVALID_HA);

  const int index = indexOf(*second_);
  SRB_GDEVBlock device;
  // A drive index maps to target index % 8 and LUN index / 8; for example, index 9 would be target
  // 1, LUN 1.
  device.SRB_Target = std::uint8_t(index % 8);
  device.SRB_Lun = std::uint8_t(index / 8);
  SendASPI32CommandEx(&device);
  EXPECT_EQ(device.SRB_Status, SS_COMP);
  EXPECT_EQ(device.SRB_DeviceType, DTYPE_CDROM);
  SRB_GDEVBlock missing;
  missing.SRB_Target = 7;
  missing.SRB_Lun = 1;
  // Target 7, LUN 1 is index 15, past both images.
  SendASPI32CommandEx(&missing);
  EXPECT_EQ(missing.SRB_Status, SS_NO_DEVICE);

  // 804 bytes hold the 4-byte header plus 100 eight-byte descriptors.
  std::uint8_t toc[804] = {};
  AspiEvent event;
  SRB_ExecSCSICmd exec;
  exec.SRB_Flags = SRB_DIR_IN | SRB_EVENT_NOTIFY;
  exec.SRB_Target = device.SRB_Target;
  exec.SRB_Lun = device.SRB_Lun;
  exec.SRB_BufLen = sizeof toc;
  exec.SRB_BufPointer = toc;
  exec.SRB_SenseLen = 14;
  exec.SRB_CDBLen = 10;
  exec.SRB_PostProc = &event;
  const auto cdb = readTocCommand(0, true, sizeof toc);
  std::memcpy(exec.CDBByte, cdb.data(), cdb.size());
  SendASPI32CommandEx(&exec);
  EXPECT_EQ(exec.SRB_Status, SS_COMP);
  // The event is already signalled by the time SendASPI32CommandEx returns, so a zero wait
  // succeeds.
  EXPECT_TRUE(event.wait(0));
  // The first descriptor starts at byte 4 and its address field at byte 8, so bytes 9 to 11 are
  // its minutes, seconds and frames: 0*4500 + 2*75 + 0 = 150.
  EXPECT_EQ(toc[9] * 4500 + toc[10] * 75 + toc[11], 150);  // track 1 at 00:02:00
  // A command the device refuses is an error, with its sense data.
  ASSERT_TRUE(setTrayOpen(index, true));
  // Reset so that the next wait sees only the signal from the refused command.
  event.reset();
  SendASPI32CommandEx(&exec);
  EXPECT_EQ(exec.SRB_Status, SS_ERR);
  EXPECT_EQ(exec.SRB_TargStat, kScsiCheckCondition);
  // The refused command's sense bytes are copied into SenseArea; byte 12 is the one checked.
  EXPECT_EQ(exec.SenseArea[12], 0x3A);
  EXPECT_TRUE(event.wait(0));
  ASSERT_TRUE(setTrayOpen(index, false));
}
