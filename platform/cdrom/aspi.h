#pragma once

// An ASPI layer of our own: one virtual host adapter whose targets are the
// drives of the table (drive i at target i % 8, unit i / 8), over the same
// SCSI transport as the pass-through reader. Commands run to completion
// inside SendASPI32CommandEx, so a request block never outlives its call.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace varelune::cdrom {

constexpr std::uint8_t SC_HA_INQUIRY = 0x00;
constexpr std::uint8_t SC_GET_DEV_TYPE = 0x01;
constexpr std::uint8_t SC_EXEC_SCSI_CMD = 0x02;

constexpr std::uint8_t SS_PENDING = 0x00;
constexpr std::uint8_t SS_COMP = 0x01;
constexpr std::uint8_t SS_ERR = 0x04;
constexpr std::uint8_t SS_INVALID_CMD = 0x80;
constexpr std::uint8_t SS_INVALID_HA = 0x81;
constexpr std::uint8_t SS_NO_DEVICE = 0x82;
constexpr std::uint8_t SS_INVALID_SRB = 0xE0;

constexpr std::uint8_t SRB_DIR_IN = 0x08;
constexpr std::uint8_t SRB_EVENT_NOTIFY = 0x40;
constexpr std::uint8_t DTYPE_CDROM = 0x05;
constexpr std::uint8_t HASTAT_SEL_TO = 0x11;  // no answer from the target

// A manual-reset event standing in for the system's, for SRB_PostProc.
class AspiEvent {
 public:
  void set();
  void reset();
  // True when set within timeoutMs.
  bool wait(unsigned timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

// The fields every request block begins with.
struct SRB_Header {
  std::uint8_t SRB_Cmd = 0;
  std::uint8_t SRB_Status = 0;
  std::uint8_t SRB_HaId = 0;
  std::uint8_t SRB_Flags = 0;
  std::uint32_t SRB_Hdr_Rsvd = 0;
};

struct SRB_HAInquiry : SRB_Header {
  SRB_HAInquiry() { SRB_Cmd = SC_HA_INQUIRY; }
  std::uint8_t HA_Count = 0;
  std::uint8_t HA_SCSI_ID = 0;
  std::uint8_t HA_ManagerId[16] = {};
  std::uint8_t HA_Identifier[16] = {};
  std::uint8_t HA_Unique[16] = {};
  std::uint16_t HA_Rsvd1 = 0;
};

struct SRB_GDEVBlock : SRB_Header {
  SRB_GDEVBlock() { SRB_Cmd = SC_GET_DEV_TYPE; }
  std::uint8_t SRB_Target = 0;
  std::uint8_t SRB_Lun = 0;
  std::uint8_t SRB_DeviceType = 0;
  std::uint8_t SRB_Rsvd1 = 0;
};

struct SRB_ExecSCSICmd : SRB_Header {
  SRB_ExecSCSICmd() { SRB_Cmd = SC_EXEC_SCSI_CMD; }
  std::uint8_t SRB_Target = 0;
  std::uint8_t SRB_Lun = 0;
  std::uint16_t SRB_Rsvd1 = 0;
  std::uint32_t SRB_BufLen = 0;
  std::uint8_t *SRB_BufPointer = nullptr;
  std::uint8_t SRB_SenseLen = 0;
  std::uint8_t SRB_CDBLen = 0;
  std::uint8_t SRB_HaStat = 0;
  std::uint8_t SRB_TargStat = 0;
  AspiEvent *SRB_PostProc = nullptr;
  std::uint8_t SRB_Rsvd2[20] = {};
  std::uint8_t CDBByte[16] = {};
  std::uint8_t SenseArea[16] = {};
};

// Low 16 bits not 0: the layer is ready.
std::uint32_t CheckASP32InitializedEx();
// Completion status in bits 8-15, number of host adapters in the low byte.
std::uint32_t GetASPI32SupportInfoEx();
// Runs the request block (any of the three above, told apart by SRB_Cmd).
std::uint32_t SendASPI32CommandEx(void *srb);

}  // namespace varelune::cdrom
