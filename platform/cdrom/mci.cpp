/*
 * Emulates the MCI cdaudio device over the drive table. MCI_OPEN resolves a drive letter and
 * records a copy of its Drive under a new device ID. MCI_SET changes that device's time format,
 * MCI_STATUS answers from the table of contents, and MCI_CLOSE forgets the device. The table of
 * contents is read lazily on the first status request and cached in the device's entry.
 */
#include "platform/cdrom/mci.h"

#include <strings.h>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "platform/cdrom/cuesheet.h"
#include "platform/cdrom/disctoc.h"
#include "platform/cdrom/drivestate.h"
#include "platform/cdrom/scsi.h"

namespace varelune::cdrom {

namespace {

// Holds its own copy of the Drive, so a rescan of the drive table does not change an open device.
struct OpenDevice {
  Drive drive;
  std::uint32_t timeFormat = MCI_FORMAT_MILLISECONDS;
  // A failed read is not cached, so the next status request tries again.
  std::optional<DiscToc> toc;  // read on the first status request
};

std::mutex devicesMutex;
std::map<MCIDEVICEID, OpenDevice> devices;
// IDs start at 1 and only grow, so a closed ID is not reused.
MCIDEVICEID nextId = 1;

std::uint32_t packed(std::uint32_t frames, std::uint32_t format) {
  if (format == MCI_FORMAT_MILLISECONDS) return frames * 1000 / 75;
  // At 75 frames per second, 9235 frames is 2 min 3 s 10 f, packed as 2 | 3<<8 | 10<<16. In
  // milliseconds it gives 9235*1000/75 = 123133.
  return (frames / 4500) | (frames / 75 % 60) << 8 | (frames % 75) << 16;
}

MCIERROR openCdAudio(MCI_OPEN_PARMS *open, std::uintptr_t flags) {
  // Both the type and the element flags, and both strings, are required.
  if (!open || !(flags & MCI_OPEN_TYPE) || !(flags & MCI_OPEN_ELEMENT) || !open->lpstrDeviceType ||
      !open->lpstrElementName)
    return MCIERR_MISSING_PARAMETER;
  if (strcasecmp(open->lpstrDeviceType, "cdaudio") != 0) return MCIERR_INVALID_DEVICE_NAME;
  // The element names the drive, as "E:" or "\\.\E:".
  const Drive *drive = driveForDeviceName(open->lpstrElementName);
  if (!drive) return MCIERR_INVALID_DEVICE_NAME;
  std::lock_guard guard(devicesMutex);
  open->wDeviceID = nextId++;
  devices[open->wDeviceID] = OpenDevice{*drive, MCI_FORMAT_MILLISECONDS, std::nullopt};
  return 0;
}

MCIERROR status(OpenDevice &device, std::uintptr_t flags, MCI_STATUS_PARMS *parameters) {
  if (!parameters || !(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  if (!device.toc) {
    Result<DiscToc> toc = readDiscToc(device.drive);
    // Any failure to read the table of contents, whatever its cause, is reported as not ready.
    if (!toc) return MCIERR_DEVICE_NOT_READY;
    device.toc = std::move(toc.value);
  }
  const DiscToc &toc = *device.toc;
  if (parameters->dwItem == MCI_STATUS_NUMBER_OF_TRACKS) {
    parameters->dwReturn = toc.tracks.size();
    return 0;
  }
  if (parameters->dwItem != MCI_STATUS_POSITION && parameters->dwItem != MCI_STATUS_LENGTH)
    return MCIERR_UNSUPPORTED_FUNCTION;
  // The track count needs no track number, but position and length do.
  if (!(flags & MCI_TRACK)) return MCIERR_MISSING_PARAMETER;
  const std::uint32_t track = parameters->dwTrack;
  // Tracks are numbered from 1 by position in the table, not by the disc's own track numbers.
  if (track < 1 || track > toc.tracks.size()) return MCIERR_OUTOFRANGE;
  const std::uint32_t start = toc.tracks[track - 1].start;
  // The last track ends at the lead-out.
  const std::uint32_t end = track < toc.tracks.size() ? toc.tracks[track].start : toc.leadOut;
  // Position adds the lead-in to the track's start. Length is one frame short: a track from 0 to
  // 15000 gives 14999 frames. A non-increasing end gives 0.
  const std::uint32_t frames = parameters->dwItem == MCI_STATUS_POSITION
                                   ? start + kLeadInFrames
                                   : (end > start ? end - start - 1 : 0);
  parameters->dwReturn = packed(frames, device.timeFormat);
  return 0;
}

}  // namespace

MCIERROR mciSendCommandA(MCIDEVICEID device, std::uint32_t message, std::uintptr_t flags,
                         void *parameters) {
  if (message == MCI_OPEN) return openCdAudio(static_cast<MCI_OPEN_PARMS *>(parameters), flags);
  // The lock is held across the lookup and the switch, so a concurrent close cannot remove the
  // entry being changed.
  std::unique_lock guard(devicesMutex);
  const auto found = devices.find(device);
  if (found == devices.end()) return MCIERR_INVALID_DEVICE_ID;
  switch (message) {
    case MCI_CLOSE:
      // Erasing frees the ID's entry; a later request with that ID gets MCIERR_INVALID_DEVICE_ID.
      devices.erase(found);
      return 0;
    case MCI_SET: {
      auto *set = static_cast<MCI_SET_PARMS *>(parameters);
      if (!set || !(flags & MCI_SET_TIME_FORMAT)) return MCIERR_MISSING_PARAMETER;
      // Only MSF and milliseconds are accepted; any other format leaves the current one unchanged.
      if (set->dwTimeFormat != MCI_FORMAT_MSF && set->dwTimeFormat != MCI_FORMAT_MILLISECONDS)
        return MCIERR_BAD_TIME_FORMAT;
      found->second.timeFormat = set->dwTimeFormat;
      return 0;
    }
    case MCI_STATUS: {
      // The TOC read must not hold the table of open devices.
      OpenDevice copy = found->second;
      // While unlocked, another thread may close this device or change its time format. The status
      // is computed from the copy taken before.
      guard.unlock();
      const MCIERROR result = status(copy, flags, static_cast<MCI_STATUS_PARMS *>(parameters));
      guard.lock();
      // Only the table of contents is written back, and only if the device is still open, so a
      // time format set meanwhile is kept.
      if (const auto again = devices.find(device); again != devices.end())
        again->second.toc = copy.toc;
      return result;
    }
    default:
      return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

}  // namespace varelune::cdrom
