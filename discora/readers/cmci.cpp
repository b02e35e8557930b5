/*
 * Reads a disc's table of contents through MCI commands sent with an injected send function.
 * InitMediaToc opens the drive's cdaudio device and switches it to MSF time, and ReadMciToc then
 * asks for the track count, each track's start and the last track's length. The device id stored
 * by the open is used by status and close, so both work only after a successful open. Once opened,
 * the device is closed whether or not the read succeeds.
 */
#include "discora/readers/cmci.h"

#include <QByteArray>

#include "platform/base/codepage.h"

namespace varelune::discora {

using namespace cdrom;

namespace {
// MSF packs minutes in the low byte, seconds in the next and frames in the third, at 75 frames per
// second; 0x00000200 (0 min, 2 s, 0 frames) gives 150.
std::uint32_t framesOf(std::uint32_t msf) {
  return (msf & 0xFF) * 4500 + ((msf >> 8) & 0xFF) * 75 + ((msf >> 16) & 0xFF);
}
}  // namespace

cMCI::cMCI(MciSend send) : send_(std::move(send)) {}

bool cMCI::OpenCdAudio(const QString &strDrive) {
  const QByteArray element = toAnsi(strDrive);
  MCI_OPEN_PARMS open;
  open.lpstrDeviceType = "cdaudio";
  open.lpstrElementName = element.constData();
  if (send_(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open) != 0) return false;
  deviceId_ = open.wDeviceID;
  MCI_SET_PARMS set;
  set.dwTimeFormat = MCI_FORMAT_MSF;
  // The open has already succeeded here, so the device must be closed before failing.
  if (send_(deviceId_, MCI_SET, MCI_SET_TIME_FORMAT, &set) != 0) {
    CloseCdAudio();
    return false;
  }
  return true;
}

bool cMCI::status(std::uint32_t item, std::uint32_t track, std::uint32_t *value) {
  MCI_STATUS_PARMS parameters;
  parameters.dwItem = item;
  parameters.dwTrack = track;
  // Track 0 asks about the whole disc, so MCI_TRACK is set only for a real track number.
  const std::uintptr_t flags = MCI_STATUS_ITEM | (track ? MCI_TRACK : 0);
  if (send_(deviceId_, MCI_STATUS, flags, &parameters) != 0) return false;
  *value = static_cast<std::uint32_t>(parameters.dwReturn);
  return true;
}

bool cMCI::ReadMciToc() {
  std::uint32_t count = 0;
  // A track count above 32767 is refused as implausible before any per-track query.
  if (!status(MCI_STATUS_NUMBER_OF_TRACKS, 0, &count) || count > 32767) return false;
  QString text;
  std::uint32_t start = 0;
  for (std::uint32_t track = 1; track <= count; ++track) {
    std::uint32_t position = 0;
    if (!status(MCI_STATUS_POSITION, track, &position)) return false;
    // start keeps the last track's start after the loop, which the lead-out below builds on.
    start = framesOf(position);
    text += u' ' + QString::number(start);
  }
  std::uint32_t length = 0;
  if (!status(MCI_STATUS_LENGTH, count, &length)) return false;
  // The device reports a length one frame short.
  text += u' ' + QString::number(start + framesOf(length) + 1);
  // Drops the space that precedes the first number.
  toc_ = text.mid(1);
  return true;
}

void cMCI::CloseCdAudio() {
  MCI_GENERIC_PARMS close;
  send_(deviceId_, MCI_CLOSE, MCI_WAIT, &close);
}

bool cMCI::InitMediaToc(const QString &strDrive) {
  if (!OpenCdAudio(strDrive)) return false;
  const bool read = ReadMciToc();
  CloseCdAudio();
  return read;
}

}  // namespace varelune::discora
