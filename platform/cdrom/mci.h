#pragma once

// The MCI "cdaudio" device of the lookup control's MCI reader: open a drive
// by its letter, set the time format, ask for track count, positions and
// lengths, close. Answers come from the drive's table of contents.

#include <cstdint>

namespace varelune::cdrom {

using MCIDEVICEID = std::uint32_t;
using MCIERROR = std::uint32_t;

constexpr std::uint32_t MCI_OPEN = 0x803;
constexpr std::uint32_t MCI_CLOSE = 0x804;
constexpr std::uint32_t MCI_SET = 0x80D;
constexpr std::uint32_t MCI_STATUS = 0x814;

constexpr std::uint32_t MCI_WAIT = 0x2;
constexpr std::uint32_t MCI_TRACK = 0x10;
constexpr std::uint32_t MCI_STATUS_ITEM = 0x100;
constexpr std::uint32_t MCI_OPEN_ELEMENT = 0x200;
constexpr std::uint32_t MCI_SET_TIME_FORMAT = 0x400;
constexpr std::uint32_t MCI_OPEN_TYPE = 0x2000;

constexpr std::uint32_t MCI_STATUS_LENGTH = 1;
constexpr std::uint32_t MCI_STATUS_POSITION = 2;
constexpr std::uint32_t MCI_STATUS_NUMBER_OF_TRACKS = 3;

constexpr std::uint32_t MCI_FORMAT_MILLISECONDS = 0;
constexpr std::uint32_t MCI_FORMAT_MSF = 2;

constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = 276;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 293;

struct MCI_GENERIC_PARMS {
  std::uintptr_t dwCallback = 0;
};

struct MCI_OPEN_PARMS {
  std::uintptr_t dwCallback = 0;
  MCIDEVICEID wDeviceID = 0;
  const char *lpstrDeviceType = nullptr;
  const char *lpstrElementName = nullptr;
  const char *lpstrAlias = nullptr;
};

struct MCI_SET_PARMS {
  std::uintptr_t dwCallback = 0;
  std::uint32_t dwTimeFormat = 0;
  std::uint32_t dwAudio = 0;
};

struct MCI_STATUS_PARMS {
  std::uintptr_t dwCallback = 0;
  std::uintptr_t dwReturn = 0;
  std::uint32_t dwItem = 0;
  std::uint32_t dwTrack = 0;
};

// Positions and lengths in MSF arrive packed: minutes in the low byte,
// seconds in the next, frames in the third. Track lengths are reported one
// frame short, as the system's cdaudio device does.
MCIERROR mciSendCommandA(MCIDEVICEID device, std::uint32_t message, std::uintptr_t flags,
                         void *parameters);

}  // namespace varelune::cdrom
