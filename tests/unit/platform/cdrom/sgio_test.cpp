/*
 * Tests SgIoTransport against a scripted SgIoSystem that records the open, the SG_IO ioctl and
 * every close, and copies chosen status and sense bytes back into the caller's header. The checks
 * cover how a ScsiCommand becomes an sg_io_hdr_t and how kernel status maps onto ScsiOutcome
 * flags. They also check that the descriptor is closed after the ioctl whether it succeeded or
 * failed. A last test sends a real READ TOC when /dev/sr0 is readable.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <scsi/sg.h>
#include <cerrno>

#include "platform/cdrom/sgio.h"

using namespace varelune::cdrom;

namespace {

// Stands in for the kernel: records the calls and answers as scripted.
class FakeKernel : public SgIoSystem {
 public:
  // Returned as the descriptor, so the closed list shows which fd the transport released.
  int openResult = 7;
  int openErrno = 0;
  int ioctlResult = 0;
  sg_io_hdr_t answer{};  // status fields copied into the caller's header
  std::vector<std::uint8_t> senseAnswer;

  std::string openedPath;
  int openedFlags = 0;
  unsigned long request = 0;
  sg_io_hdr_t seen{};
  std::vector<std::uint8_t> seenCdb;
  std::vector<int> closed;

  int open(const char *path, int flags) override {
    openedPath = path;
    openedFlags = flags;
    // errno is set before returning, so a failing open (openResult -1) hands openErrno to the
    // transport.
    errno = openErrno;
    return openResult;
  }
  int ioctl(int, unsigned long r, void *argument) override {
    request = r;
    auto *header = static_cast<sg_io_hdr_t *>(argument);
    seen = *header;
    seenCdb.assign(header->cmdp, header->cmdp + header->cmd_len);
    header->status = answer.status;
    header->host_status = answer.host_status;
    header->driver_status = answer.driver_status;
    header->resid = answer.resid;
    // Sense bytes go into the transport's sense buffer, and sb_len_wr reports how many were
    // written. The scripted sense is 14 bytes, within the mx_sb_len the first test requires to be
    // at least 14.
    std::copy(senseAnswer.begin(), senseAnswer.end(), header->sbp);
    header->sb_len_wr = static_cast<unsigned char>(senseAnswer.size());
    if (ioctlResult < 0) errno = EIO;
    return ioctlResult;
  }
  int close(int fd) override {
    closed.push_back(fd);
    return 0;
  }
};

ScsiCommand readToc(std::uint8_t *buffer) {
  ScsiCommand command;
  // readTocCommand(0, true, 804) yields a ten-byte CDB. 804 is 0x0324, which shows up as bytes 7
  // and 8 of the expected CDB, and true sets 0x02 in byte 1.
  command.cdb = readTocCommand(0, true, 804);
  command.direction = DataDirection::In;
  command.buffer = buffer;
  command.length = 804;
  command.timeoutMs = 5000;
  return command;
}

}  // namespace

TEST(SgIoTransport, FillsTheRecordAndOpensReadOnlyNonBlocking) {
  FakeKernel kernel;
  kernel.answer.resid = 4;
  std::uint8_t buffer[804] = {};
  SgIoTransport transport("/dev/sr1", kernel);
  const ScsiOutcome outcome = transport.execute(readToc(buffer));
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(kernel.openedPath, "/dev/sr1");
  EXPECT_EQ(kernel.openedFlags & O_ACCMODE, O_RDONLY);
  EXPECT_TRUE(kernel.openedFlags & O_NONBLOCK);
  EXPECT_EQ(kernel.request, static_cast<unsigned long>(SG_IO));
  EXPECT_EQ(kernel.seen.interface_id, 'S');
  EXPECT_EQ(kernel.seen.dxfer_direction, SG_DXFER_FROM_DEV);
  EXPECT_EQ(kernel.seen.dxfer_len, 804u);
  EXPECT_EQ(kernel.seen.dxferp, buffer);
  EXPECT_EQ(kernel.seen.timeout, 5000u);
  EXPECT_GE(kernel.seen.mx_sb_len, 14);
  EXPECT_EQ(kernel.seenCdb, (std::vector<std::uint8_t>{0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x24, 0}));
  // transferred is the length minus resid: 804 - 4 = 800.
  EXPECT_EQ(outcome.transferred, 800u);
  EXPECT_EQ(kernel.closed, std::vector<int>{7});
}

TEST(SgIoTransport, StatusChecks) {
  const struct {
    const char *name;
    std::uint8_t status;
    std::uint16_t host, driver;
    bool ok, timedOut;
  } cases[] = {
      {"good", 0, 0, 0, true, false},
      {"check condition", 0x02, 0, 0, false, false},
      {"host status", 0, 0x01, 0, false, false},    // no connect
      {"driver status", 0, 0, 0x08, false, false},  // driver sense
      {"time-out", 0, 0x03, 0, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FakeKernel kernel;
    kernel.answer.status = c.status;
    kernel.answer.host_status = c.host;
    kernel.answer.driver_status = c.driver;
    // Sense is scripted only when the SCSI status is nonzero. Byte 2 carries the sense key (0x02)
    // and byte 12 the ASC (0x3A), which the outcome accessors read back.
    if (c.status) kernel.senseAnswer = {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0x01};
    std::uint8_t buffer[804];
    const ScsiOutcome outcome = SgIoTransport("/dev/sr0", kernel).execute(readToc(buffer));
    // Every case gets through the ioctl, so sent stays true even when host, driver or SCSI status
    // fails the command; only host status 0x03 sets timedOut.
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.ok(), c.ok);
    EXPECT_EQ(outcome.timedOut, c.timedOut);
    if (c.status) {
      EXPECT_EQ(outcome.senseKey(), 0x02);
      EXPECT_EQ(outcome.asc(), 0x3A);
    }
    EXPECT_EQ(kernel.closed.size(), 1u);
  }
}

TEST(SgIoTransport, FailedCallsAreFailedCommands) {
  std::uint8_t buffer[804];
  FakeKernel noAccess;
  noAccess.openResult = -1;
  noAccess.openErrno = EACCES;
  // A failed open puts errno into error and never calls close, since no descriptor exists.
  ScsiOutcome outcome = SgIoTransport("/dev/sr0", noAccess).execute(readToc(buffer));
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error, EACCES);
  EXPECT_TRUE(noAccess.closed.empty());

  FakeKernel refused;
  refused.ioctlResult = -1;
  // A failing ioctl leaves sent false with EIO as the error, yet the descriptor from the open is
  // still closed exactly once.
  outcome = SgIoTransport("/dev/sr0", refused).execute(readToc(buffer));
  EXPECT_FALSE(outcome.sent);
  EXPECT_EQ(outcome.error, EIO);
  EXPECT_EQ(refused.closed.size(), 1u);

  FakeKernel untouched;
  ScsiCommand noBuffer = readToc(nullptr);
  // A null buffer with a nonzero length is rejected before the device is opened.
  EXPECT_FALSE(SgIoTransport("/dev/sr0", untouched).execute(noBuffer).ok());
  EXPECT_TRUE(untouched.openedPath.empty());
}

// A real drive, when the machine has one: READ TOC answers or fails at once.
TEST(SgIoTransport, RealDriveWhenPresent) {
  // Skipped rather than failed on machines with no readable drive. With a drive, the call must
  // either reach the device or return an errno.
  if (access("/dev/sr0", R_OK) != 0) GTEST_SKIP() << "no readable /dev/sr0";
  std::uint8_t buffer[804] = {};
  const ScsiOutcome outcome = SgIoTransport("/dev/sr0").execute(readToc(buffer));
  EXPECT_TRUE(outcome.sent || outcome.error != 0);
  if (outcome.ok()) {
    // Bytes 2 and 3 of a TOC answer are the first and last track numbers, so the first cannot
    // exceed the last.
    EXPECT_LE(buffer[2], buffer[3]);
  }
}
