// The entry points of BassCD.Dll: the drive list, the discs' tracks, CD
// streams and the doors. Descriptions are handed out in the ANSI code page.

#include "platform/audio/basscd.h"
#include "platform/audio/cddisc.h"
#include "platform/audio/lasterror.h"
#include "platform/audio/stream.h"
#include "platform/audio/tap.h"
#include "platform/base/codepage.h"
#include "platform/cdrom/drivestate.h"
#include "platform/cdrom/drivetable.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace varelune::audio;

namespace {

// Read once, like the drive table, so the texts live as long as the process.
const std::vector<std::string> &descriptions() {
  // The list is built on the first call from the drive table, converted from UTF-8 to ANSI, and
  // never rebuilt. The c_str pointers handed out stay valid, and the count stays fixed, for the
  // life of the process.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> result;
    for (const varelune::cdrom::Drive &drive : varelune::cdrom::driveTable()) {
      const QByteArray ansi = varelune::toAnsi(QString::fromUtf8(drive.description().c_str()));
      result.emplace_back(ansi.constData(), static_cast<std::size_t>(ansi.size()));
    }
    return result;
  }();
  return texts;
}

const varelune::cdrom::Drive *driveAt(DWORD drive) {
  const auto &drives = varelune::cdrom::driveTable();
  // An index past the table's end sets BASS_ERROR_DEVICE and gives null; callers then return their
  // own error value without setting another code.
  if (drive >= drives.size()) return fail(BASS_ERROR_DEVICE, nullptr);
  return &drives[drive];
}

// State shared by the stream and door calls, always touched under its mutex.
struct CdState {
  std::mutex mutex;
  std::map<DWORD, HSTREAM> lastStream;  // per drive, for BASS_CD_FREEOLD
  std::set<DWORD> locked;               // doors this library locked
};

CdState &state() {
  // Never deleted, so unlockAll can still use it at a BASS_Free late in the process.
  static auto *instance = new CdState;
  return *instance;
}

// BASS_Free unlocks what we locked; exit and signals are the drive layer's.
void unlockAll() {
  std::set<DWORD> doors;
  {
    std::lock_guard lock(state().mutex);
    // The set is swapped out under the lock, which empties it, and the doors are then unlocked
    // without the lock held. A second BASS_Free therefore unlocks nothing.
    doors.swap(state().locked);
  }
  for (DWORD drive : doors) varelune::cdrom::setDoorLocked(static_cast<int>(drive), false);
}

[[maybe_unused]] const bool registered = [] {
  // This runs while this file's statics are initialised, so unlockAll joins the hooks before any
  // BASS_Free.
  VareluneBass_OnFree(unlockAll);
  return true;
}();

}  // namespace

extern "C" {

const char *BASS_CD_GetDriveDescription(DWORD drive) {
  const auto &texts = descriptions();
  if (drive >= texts.size()) return fail(BASS_ERROR_DEVICE, static_cast<const char *>(nullptr));
  return succeed(texts[drive].c_str());
}

DWORD BASS_CD_GetDriveLetter(DWORD drive) {
  const varelune::cdrom::Drive *d = driveAt(drive);
  if (!d) return BASS_DWORD_ERROR;
  // The letter as an index from A: 'D' gives 3.
  return succeed(static_cast<DWORD>(d->letter - 'A'));
}

DWORD BASS_CD_GetDriveCount(void) {
  // The count is the description list's size, which has one entry per drive-table entry.
  return succeed(static_cast<DWORD>(descriptions().size()));
}

DWORD BASS_CD_GetTracks(DWORD drive) {
  const varelune::cdrom::Drive *d = driveAt(drive);
  if (!d) return BASS_DWORD_ERROR;
  DWORD error = BASS_OK;
  const auto tracks = cd::readToc(*d, &error);
  if (!tracks) return fail(error, BASS_DWORD_ERROR);
  return succeed(static_cast<DWORD>(tracks->size()));
}

DWORD BASS_CD_GetTrackLength(DWORD drive, DWORD track) {
  const varelune::cdrom::Drive *d = driveAt(drive);
  if (!d) return BASS_DWORD_ERROR;
  DWORD error = BASS_OK;
  const auto tracks = cd::readToc(*d, &error);
  if (!tracks) return fail(error, BASS_DWORD_ERROR);
  if (track >= tracks->size() || !(*tracks)[track].audio)
    return fail(BASS_ERROR_CDTRACK, BASS_DWORD_ERROR);
  return succeed((*tracks)[track].frames * cd::kSectorBytes);
}

HSTREAM BASS_CD_StreamCreate(DWORD drive, DWORD track, DWORD flags) {
  const varelune::cdrom::Drive *d = driveAt(drive);
  if (!d) return 0;
  if (flags & BASS_CD_FREEOLD) {
    HSTREAM old = 0;
    {
      std::lock_guard lock(state().mutex);
      // operator[] yields 0 for a drive with no recorded stream, so FREEOLD on a fresh drive frees
      // nothing. A recorded handle that was already freed just makes BASS_StreamFree fail, and the
      // create goes on.
      old = state().lastStream[drive];
    }
    if (old) BASS_StreamFree(old);
  }
  DWORD error = BASS_OK;
  std::unique_ptr<Source> source =
      cd::openTrack(*d, track, (flags & BASS_STREAM_DECODE) != 0, &error);
  if (!source) return fail(error, HSTREAM{0});
  // The FREEOLD bit is stripped before the flags reach the stream layer; only a successful create
  // replaces the recorded handle.
  const HSTREAM handle = streams::adopt(std::move(source), flags & ~DWORD{BASS_CD_FREEOLD});
  std::lock_guard lock(state().mutex);
  state().lastStream[drive] = handle;
  return succeed(handle);
}

BOOL BASS_CD_Door(DWORD drive, DWORD action) {
  const varelune::cdrom::Drive *d = driveAt(drive);
  if (!d) return FALSE;
  bool done = false;
  switch (action) {
    case BASS_CD_DOOR_OPEN:
    case BASS_CD_DOOR_CLOSE:
      done = varelune::cdrom::setTrayOpen(*d, action == BASS_CD_DOOR_OPEN);
      break;
    case BASS_CD_DOOR_LOCK:
    case BASS_CD_DOOR_UNLOCK: {
      const bool lock = action == BASS_CD_DOOR_LOCK;
      done = varelune::cdrom::setDoorLocked(*d, lock);
      std::lock_guard guard(state().mutex);
      // The locked set changes only when the drive accepted the lock or unlock.
      if (done && lock) state().locked.insert(drive);
      if (done && !lock) state().locked.erase(drive);
      break;
    }
    default:
      return fail(BASS_ERROR_ILLPARAM, FALSE);
  }
  // A known action the drive refuses fails with BASS_ERROR_NOTAVAIL; an unknown action has already
  // failed with BASS_ERROR_ILLPARAM.
  return done ? succeed(TRUE) : fail(BASS_ERROR_NOTAVAIL, FALSE);
}

BOOL BASS_CD_DoorIsOpen(DWORD drive) {
  const varelune::cdrom::Drive *d = driveAt(drive);
  if (!d) return FALSE;
  // Only TrayOpen counts, so an unknown status answers FALSE like a closed tray.
  return succeed(
      varelune::cdrom::driveStatus(*d) == varelune::cdrom::DriveStatus::TrayOpen ? TRUE : FALSE);
}

BOOL BASS_CD_DoorIsLocked(DWORD drive) {
  const varelune::cdrom::Drive *d = driveAt(drive);
  if (!d) return FALSE;
  return succeed(varelune::cdrom::isDoorLocked(*d) ? TRUE : FALSE);
}

}  // extern "C"
