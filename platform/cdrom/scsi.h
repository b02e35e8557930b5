#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cdrom/drivetable.h"

namespace varelune::cdrom {

enum class DataDirection { None, In, Out };

// One SCSI command: the command block, the data buffer and its direction.
struct ScsiCommand {
  std::vector<std::uint8_t> cdb;
  DataDirection direction = DataDirection::None;
  std::uint8_t *buffer = nullptr;
  std::size_t length = 0;
  unsigned timeoutMs = 5000;
};

constexpr std::uint8_t kScsiGood = 0x00;
constexpr std::uint8_t kScsiCheckCondition = 0x02;

// What came back. A command succeeded only when it was sent and the SCSI,
// host and driver status are all 0.
struct ScsiOutcome {
  bool sent = false;  // false: the device could not be opened or the call failed
  int error = 0;      // errno of a call that failed
  std::uint8_t scsiStatus = 0;
  std::uint16_t hostStatus = 0;
  std::uint16_t driverStatus = 0;
  bool timedOut = false;
  std::size_t transferred = 0;
  std::vector<std::uint8_t> sense;  // fixed-format sense data as returned

  bool ok() const {
    return sent && !timedOut && scsiStatus == kScsiGood && hostStatus == 0 && driverStatus == 0;
  }
  // Sense key, ASC, ASCQ of fixed-format sense data (0 when none).
  int senseKey() const { return sense.size() > 2 ? sense[2] & 0x0F : 0; }
  int asc() const { return sense.size() > 12 ? sense[12] : 0; }
  int ascq() const { return sense.size() > 13 ? sense[13] : 0; }
};

// A device that takes SCSI commands: a real drive through SG_IO or the
// simulated drive of a disc image.
class ScsiTransport {
 public:
  virtual ~ScsiTransport() = default;
  virtual ScsiOutcome execute(const ScsiCommand &command) = 0;
};

// The transport of a drive of the table: SG_IO for /dev/srN, the simulated
// MMC drive for an image.
std::unique_ptr<ScsiTransport> openTransport(const Drive &drive);
// The drive of a device name "\\.\E:" (or "E:"), by the table's letters;
// nullptr when no drive has that letter.
const Drive *driveForDeviceName(const std::string &name);

// The READ TOC/PMA/ATIP command block (MSF addresses when msf is set).
std::vector<std::uint8_t> readTocCommand(int format, bool msf, std::uint16_t allocation,
                                         int track = 0);

}  // namespace varelune::cdrom
