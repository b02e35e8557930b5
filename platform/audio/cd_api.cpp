// The entry points of BassCD.Dll: the drive list. Descriptions are handed
// out in the ANSI code page.

#include "platform/audio/basscd.h"
#include "platform/audio/lasterror.h"
#include "platform/base/codepage.h"
#include "platform/cdrom/drivetable.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <string>
#include <vector>

using namespace varelune::audio;

namespace {

// Read once, like the drive table, so the texts live as long as the process.
const std::vector<std::string> &descriptions() {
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

}  // namespace

extern "C" {

const char *BASS_CD_GetDriveDescription(DWORD drive) {
  const auto &texts = descriptions();
  if (drive >= texts.size()) return fail(BASS_ERROR_DEVICE, static_cast<const char *>(nullptr));
  return succeed(texts[drive].c_str());
}

DWORD BASS_CD_GetDriveLetter(DWORD drive) {
  const auto &drives = varelune::cdrom::driveTable();
  if (drive >= drives.size()) return fail(BASS_ERROR_DEVICE, BASS_DWORD_ERROR);
  return succeed(static_cast<DWORD>(drives[drive].letter - 'A'));
}

DWORD BASS_CD_GetDriveCount(void) {
  return succeed(static_cast<DWORD>(descriptions().size()));
}

DWORD BASS_CD_GetTracks(DWORD drive) {
  if (drive >= varelune::cdrom::driveTable().size())
    return fail(BASS_ERROR_DEVICE, BASS_DWORD_ERROR);
  return fail(BASS_ERROR_NOCD, BASS_DWORD_ERROR);
}

DWORD BASS_CD_GetTrackLength(DWORD drive, DWORD) {
  if (drive >= varelune::cdrom::driveTable().size())
    return fail(BASS_ERROR_DEVICE, BASS_DWORD_ERROR);
  return fail(BASS_ERROR_NOCD, BASS_DWORD_ERROR);
}

HSTREAM BASS_CD_StreamCreate(DWORD drive, DWORD, DWORD) {
  if (drive >= varelune::cdrom::driveTable().size()) return fail(BASS_ERROR_DEVICE, HSTREAM{0});
  return fail(BASS_ERROR_NOCD, HSTREAM{0});
}

BOOL BASS_CD_Door(DWORD drive, DWORD) {
  if (drive >= varelune::cdrom::driveTable().size()) return fail(BASS_ERROR_DEVICE, FALSE);
  return fail(BASS_ERROR_NOTAVAIL, FALSE);
}

BOOL BASS_CD_DoorIsOpen(DWORD drive) {
  if (drive >= varelune::cdrom::driveTable().size()) return fail(BASS_ERROR_DEVICE, FALSE);
  return succeed(FALSE);
}

BOOL BASS_CD_DoorIsLocked(DWORD drive) {
  if (drive >= varelune::cdrom::driveTable().size()) return fail(BASS_ERROR_DEVICE, FALSE);
  return succeed(FALSE);
}

}  // extern "C"
