/*
 * Answers ASPI request blocks against the drive table. SendASPI32CommandEx picks a handler by
 * SRB_Cmd, the handler writes its result and status into the block, and that status is returned.
 * Adapter, target and unit are turned into a table entry by driveAt. execute copies the CDB and
 * buffer into a ScsiCommand, runs it to completion on the drive's transport, copies the statuses
 * and sense back, and then signals the block's AspiEvent if the caller asked for one.
 */
#include "platform/cdrom/aspi.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/cdrom/scsi.h"

namespace varelune::cdrom {

namespace {

constexpr int kTargets = 8;
constexpr int kUnits = 2;
constexpr unsigned kCommandTimeoutMs = 5000;

// Only adapter 0 exists. Target 3, unit 1 gives index 1*8+3 = 11, and an index past the end of the
// table gives null, just as an out-of-range target does.
const Drive *driveAt(int adapter, int target, int unit) {
  if (adapter != 0 || target < 0 || target >= kTargets || unit < 0 || unit >= kUnits)
    return nullptr;
  const std::size_t index = std::size_t(unit * kTargets + target);
  const std::vector<Drive> &table = driveTable();
  return index < table.size() ? &table[index] : nullptr;
}

void inquire(SRB_HAInquiry &srb) {
  // With no drives the one adapter is reported missing as well, which matches
  // GetASPI32SupportInfoEx counting 0 adapters.
  if (srb.SRB_HaId != 0 || driveTable().empty()) {
    srb.SRB_Status = SS_INVALID_HA;
    return;
  }
  srb.HA_Count = 1;
  srb.HA_SCSI_ID = 7;
  const char manager[] = "ASPI for Linux";
  const char identifier[] = "Varelune CD";
  // The terminating zero is not copied; the rest of each 16-byte field keeps whatever the block
  // already held.
  std::memcpy(srb.HA_ManagerId, manager, sizeof manager - 1);
  std::memcpy(srb.HA_Identifier, identifier, sizeof identifier - 1);
  srb.HA_Unique[3] = kTargets;
  srb.SRB_Status = SS_COMP;
}

void deviceType(SRB_GDEVBlock &srb) {
  if (srb.SRB_HaId != 0) {
    srb.SRB_Status = SS_INVALID_HA;
    return;
  }
  if (!driveAt(srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun)) {
    srb.SRB_Status = SS_NO_DEVICE;
    return;
  }
  srb.SRB_DeviceType = DTYPE_CDROM;
  srb.SRB_Status = SS_COMP;
}

void execute(SRB_ExecSCSICmd &srb) {
  const Drive *drive = driveAt(srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun);
  if (!drive) {
    // driveAt also fails for any adapter but 0, so the status here tells a bad adapter apart from
    // an empty target.
    srb.SRB_Status = srb.SRB_HaId != 0 ? SS_INVALID_HA : SS_NO_DEVICE;
  } else if (srb.SRB_CDBLen == 0 || srb.SRB_CDBLen > sizeof srb.CDBByte ||
             (srb.SRB_BufLen > 0 && !srb.SRB_BufPointer)) {
    // A CDB of 0 or more than 16 bytes, or a length with no buffer, is refused before any
    // transport is opened.
    srb.SRB_Status = SS_INVALID_SRB;
  } else {
    ScsiCommand command;
    command.cdb.assign(srb.CDBByte, srb.CDBByte + srb.SRB_CDBLen);
    // A zero length means no data phase whatever the flags say. Otherwise SRB_DIR_IN reads into
    // the buffer, and without it the buffer is written to the drive.
    command.direction = srb.SRB_BufLen == 0            ? DataDirection::None
                        : (srb.SRB_Flags & SRB_DIR_IN) ? DataDirection::In
                                                       : DataDirection::Out;
    command.buffer = srb.SRB_BufPointer;
    command.length = srb.SRB_BufLen;
    command.timeoutMs = kCommandTimeoutMs;
    const ScsiOutcome outcome = openTransport(*drive)->execute(command);
    // When the command never reached the drive, the host status reports a selection timeout.
    srb.SRB_HaStat = outcome.sent ? std::uint8_t(outcome.hostStatus) : HASTAT_SEL_TO;
    srb.SRB_TargStat = outcome.scsiStatus;
    // Copies the least of what the drive returned, what SRB_SenseLen asks for and the 16-byte
    // area. For example, 18 sense bytes with SenseLen 14 copy 14.
    const std::size_t senseBytes =
        std::min({outcome.sense.size(), std::size_t(srb.SRB_SenseLen), sizeof srb.SenseArea});
    if (senseBytes > 0) std::memcpy(srb.SenseArea, outcome.sense.data(), senseBytes);
    // A transport failure (host or driver status set) fails the command too.
    srb.SRB_Status = outcome.ok() ? SS_COMP : SS_ERR;
  }
  // The event is signalled for refused blocks too, since every block is finished by the time the
  // call returns.
  if ((srb.SRB_Flags & SRB_EVENT_NOTIFY) && srb.SRB_PostProc) srb.SRB_PostProc->set();
}

}  // namespace

void AspiEvent::set() {
  std::lock_guard guard(mutex_);
  set_ = true;
  changed_.notify_all();
}

void AspiEvent::reset() {
  std::lock_guard guard(mutex_);
  set_ = false;
}

// Returns at once if the event is already set. The flag stays set until reset, so every waiter
// sees it.
bool AspiEvent::wait(unsigned timeoutMs) {
  std::unique_lock guard(mutex_);
  return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return set_; });
}

std::uint32_t CheckASP32InitializedEx() {
  return 1;
}

std::uint32_t GetASPI32SupportInfoEx() {
  const std::uint32_t adapters = driveTable().empty() ? 0 : 1;
  // For example, with drives present this gives 0x0101.
  return std::uint32_t(SS_COMP) << 8 | adapters;
}

std::uint32_t SendASPI32CommandEx(void *srb) {
  if (!srb) return SS_INVALID_SRB;
  auto *header = static_cast<SRB_Header *>(srb);
  switch (header->SRB_Cmd) {
    case SC_HA_INQUIRY:
      inquire(*static_cast<SRB_HAInquiry *>(header));
      break;
    case SC_GET_DEV_TYPE:
      deviceType(*static_cast<SRB_GDEVBlock *>(header));
      break;
    case SC_EXEC_SCSI_CMD:
      execute(*static_cast<SRB_ExecSCSICmd *>(header));
      break;
    default:
      header->SRB_Status = SS_INVALID_CMD;
      break;
  }
  return header->SRB_Status;
}

}  // namespace varelune::cdrom
