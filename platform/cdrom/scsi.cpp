/*
 * Connects the drive table to SCSI command handling. openTransport picks SG_IO for a real drive or
 * a simulated MMC drive for an image. driveForDeviceName maps a device name to a drive by letter.
 * readTocCommand builds the command block for READ TOC/PMA/ATIP.
 */
#include "platform/cdrom/scsi.h"

#include <cctype>

#include "platform/cdrom/sgio.h"
#include "platform/cdrom/simulatedmmc.h"

namespace varelune::cdrom {

// The caller owns the returned transport.
std::unique_ptr<ScsiTransport> openTransport(const Drive &drive) {
  if (drive.image) return std::make_unique<SimulatedMmcDrive>(drive);
  return std::make_unique<SgIoTransport>(drive.device);
}

const Drive *driveForDeviceName(const std::string &name) {
  std::string rest = name;
  // Strips a leading "\\.\" so both name forms reach the same check.
  if (rest.rfind("\\\\.\\", 0) == 0) rest.erase(0, 4);
  // Exactly a letter and a colon, in either case; "E:\" and "EF:" are rejected.
  if (rest.size() != 2 || rest[1] != ':' || !std::isalpha(static_cast<unsigned char>(rest[0])))
    return nullptr;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
  for (const Drive &drive : driveTable())
    if (drive.letter == letter) return &drive;
  return nullptr;
}

std::vector<std::uint8_t> readTocCommand(int format, bool msf, std::uint16_t allocation,
                                         int track) {
  // The ten bytes are: the opcode; the MSF bit in byte 1; the format's low four bits in byte 2;
  // the track in byte 6; and the allocation length big-endian in bytes 7 and 8, so 0x0324 gives
  // 0x03 then 0x24.
  return {0x43,
          static_cast<std::uint8_t>(msf ? 0x02 : 0x00),
          static_cast<std::uint8_t>(format & 0x0F),
          0,
          0,
          0,
          static_cast<std::uint8_t>(track),
          static_cast<std::uint8_t>(allocation >> 8),
          static_cast<std::uint8_t>(allocation & 0xFF),
          0};
}

}  // namespace varelune::cdrom
