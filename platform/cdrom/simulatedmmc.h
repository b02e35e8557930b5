#pragma once

#include "platform/cdrom/drivestate.h"
#include "platform/cdrom/scsi.h"

namespace varelune::cdrom {

// A software MMC drive for a disc image: answers INQUIRY, TEST UNIT READY,
// READ TOC (formats 0, 1, 2 and 5), PREVENT/ALLOW MEDIUM REMOVAL and START
// STOP UNIT from the cue sheet and the image's tray and door state, with
// the sense data a drive gives (no medium, tray open, no CD-Text, ...).
class SimulatedMmcDrive : public ScsiTransport {
 public:
  explicit SimulatedMmcDrive(Drive drive);
  ScsiOutcome execute(const ScsiCommand &command) override;

 private:
  Drive drive_;
};

// Sense keys and codes the simulated drive answers with.
namespace sense {
constexpr int kNotReady = 0x02;
constexpr int kIllegalRequest = 0x05;
constexpr int kMediumNotPresent = 0x3A;  // ASCQ 1 tray closed, 2 tray open
constexpr int kCannotReadMedium = 0x30;  // ASCQ 2: unknown format
constexpr int kInvalidOpcode = 0x20;
constexpr int kInvalidFieldInCdb = 0x24;
constexpr int kRemovalPrevented = 0x53;  // ASCQ 2
}  // namespace sense

}  // namespace varelune::cdrom
