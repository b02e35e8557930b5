/*
 * Runs SCSI commands on a Linux drive through the sg driver's SG_IO ioctl. SgIoSystem forwards
 * open, ioctl and close to the kernel, and real() hands out one shared instance; because these
 * calls are virtual, a test can pass its own subclass to SgIoTransport. Each execute checks the
 * command, opens the device, and fills an sg_io_hdr_t from the command. It then issues the ioctl,
 * closes the device, and turns the header's status fields, residue and sense bytes into a
 * ScsiOutcome.
 */
#include "platform/cdrom/sgio.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>

namespace varelune::cdrom {

namespace {
constexpr unsigned char kSenseBytes = 32;
}

int SgIoSystem::open(const char *path, int flags) {
  return ::open(path, flags);
}

int SgIoSystem::ioctl(int fd, unsigned long request, void *argument) {
  return ::ioctl(fd, request, argument);
}

int SgIoSystem::close(int fd) {
  return ::close(fd);
}

SgIoSystem &SgIoSystem::real() {
  static SgIoSystem system;
  return system;
}

SgIoTransport::SgIoTransport(std::string device, SgIoSystem &system)
    : device_(std::move(device)), system_(system) {}

ScsiOutcome SgIoTransport::execute(const ScsiCommand &command) {
  ScsiOutcome outcome;
  // A CDB must have 1 to 16 bytes, and a command with a data phase must name a buffer; otherwise
  // EINVAL is returned without opening the device.
  if (command.cdb.empty() || command.cdb.size() > 16 ||
      (command.direction != DataDirection::None && !command.buffer)) {
    outcome.error = EINVAL;
    return outcome;
  }
  const int fd = system_.open(device_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    outcome.error = errno;
    return outcome;
  }
  // A mutable copy, because the header takes non-const pointers to the command and sense bytes.
  std::vector<std::uint8_t> cdb = command.cdb;
  std::vector<std::uint8_t> sense(kSenseBytes, 0);
  sg_io_hdr_t header{};
  header.interface_id = 'S';
  header.cmd_len = static_cast<unsigned char>(cdb.size());
  header.cmdp = cdb.data();
  header.mx_sb_len = kSenseBytes;
  header.sbp = sense.data();
  header.timeout = command.timeoutMs;
  switch (command.direction) {
    case DataDirection::None:
      header.dxfer_direction = SG_DXFER_NONE;
      break;
    case DataDirection::In:
      header.dxfer_direction = SG_DXFER_FROM_DEV;
      break;
    case DataDirection::Out:
      header.dxfer_direction = SG_DXFER_TO_DEV;
      break;
  }
  if (command.direction != DataDirection::None) {
    header.dxferp = command.buffer;
    header.dxfer_len = static_cast<unsigned>(command.length);
  }
  const int result = system_.ioctl(fd, SG_IO, &header);
  // errno is read before close, which could overwrite it.
  const int callError = errno;
  system_.close(fd);
  if (result < 0) {
    outcome.error = callError;
    return outcome;
  }
  outcome.sent = true;
  outcome.scsiStatus = header.status;
  outcome.hostStatus = header.host_status;
  outcome.driverStatus = header.driver_status;
  // The sg driver ends a command that ran out of time with DID_TIME_OUT.
  constexpr std::uint16_t kHostTimeOut = 0x03;
  outcome.timedOut = header.host_status == kHostTimeOut;
  // A negative residue counts as zero; for example, length 2048 with resid 48 gives 2000 bytes
  // transferred.
  const int residue = header.resid > 0 ? header.resid : 0;
  outcome.transferred =
      command.length > std::size_t(residue) ? command.length - std::size_t(residue) : 0;
  // Keeps only the sense bytes the driver actually wrote.
  sense.resize(header.sb_len_wr);
  outcome.sense = std::move(sense);
  return outcome;
}

}  // namespace varelune::cdrom
