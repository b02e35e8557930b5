#pragma once

#include <string>

#include "platform/cdrom/drivetable.h"

namespace varelune::cdrom {

// What a drive can say about its medium without waiting for it.
enum class DriveStatus {
  NoDisc,    // closed and empty, or no such drive; an image whose cue is gone or empty
  TrayOpen,  // tray (or door) open
  NotReady,  // a medium that cannot be read now: spinning up, or an image that does not parse
  Ready      // a medium that can be read
};

// Every call answers at once: the device is opened read-only with
// O_NONBLOCK and asked through ioctls, an image by its state files. An index
// outside the drive table gives NoDisc / false.
DriveStatus driveStatus(int index);
DriveStatus driveStatus(const Drive &drive);

// Locks or unlocks the door (CDROM_LOCKDOOR; an image keeps the lock in its
// state). A door this process locked is unlocked at exit and on SIGINT and
// SIGTERM. False when the drive refused.
bool setDoorLocked(int index, bool locked);
bool setDoorLocked(const Drive &drive, bool locked);
// Real drives: whether this process holds the lock (Linux cannot be asked).
// Images: whether a process that still runs holds the lock.
bool isDoorLocked(int index);
bool isDoorLocked(const Drive &drive);

// Only whether the tray is open: cheap enough to ask between two reads.
bool isTrayOpen(const Drive &drive);

// Opens or closes the tray (CDROMEJECT / CDROMCLOSETRAY; an image keeps the
// tray in its state). Opening a locked drive is refused, as drives do.
bool setTrayOpen(int index, bool open);
bool setTrayOpen(const Drive &drive, bool open);

// The name of an image's state files: a hash of the cue's real path, so
// that every path to one cue gives the same state. Resolving the path costs
// a walk of the file system; the scan does it once per image.
std::string imageStateKey(const std::string &cuePath);

// The folder of the images' state files: $VARELUNE_CD_STATE, else
// $XDG_RUNTIME_DIR/varelune-cd, else /tmp/varelune-cd-<uid>.
std::string imageStateFolder();

}  // namespace varelune::cdrom
