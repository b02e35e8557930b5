/*
 * Builds a disc's table of contents: a list of tracks with start addresses and audio flags, plus
 * the lead-out address. readDiscToc first asks driveStatus whether the drive is Ready, then picks
 * a source. Images take the tracks from the parsed cue sheet. Real drives are read through
 * libcdio.
 */
#include "platform/cdrom/disctoc.h"

#include <cdio/cdio.h>

#include "platform/cdrom/cuesheet.h"
#include "platform/cdrom/drivestate.h"

namespace varelune::cdrom {

namespace {

// Copies each cue track's number, start and audio flag in cue order. A cue that fails to parse
// passes its own status code and message through unchanged.
Result<DiscToc> imageToc(const Drive &drive) {
  Result<CueSheet> sheet = parseCueSheet(drive.device);
  if (!sheet) return Result<DiscToc>::failure(sheet.status.code, sheet.status.message);
  DiscToc toc;
  for (const CueTrack &track : sheet.value.tracks)
    toc.tracks.push_back({track.number, track.start, track.audio});
  toc.leadOut = sheet.value.leadOut;
  return Result<DiscToc>::of(std::move(toc));
}

// Error codes: 1 when libcdio cannot open the device, 2 when no track or no lead-out could be
// read.
Result<DiscToc> deviceToc(const Drive &drive) {
  CdIo_t *cdio = cdio_open(drive.device.c_str(), DRIVER_LINUX);
  if (!cdio) return Result<DiscToc>::failure(1, "cannot open " + drive.device);
  DiscToc toc;
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
    // The loop stops at the first track whose address libcdio cannot give. Tracks read before that
    // one are kept, so a short list can still succeed.
    for (track_t t = first; t < first + count; ++t) {
      const lsn_t lsn = cdio_get_track_lsn(cdio, t);
      if (lsn == CDIO_INVALID_LSN) break;
      toc.tracks.push_back(
          {t, std::uint32_t(lsn), cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO});
    }
    const lsn_t leadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    // An unreadable lead-out is stored as 0, and the check below then treats that as no table of
    // contents.
    toc.leadOut = leadOut == CDIO_INVALID_LSN ? 0 : std::uint32_t(leadOut);
  }
  // The handle is destroyed before the emptiness check, so it is released on every path after a
  // successful open.
  cdio_destroy(cdio);
  if (toc.tracks.empty() || toc.leadOut == 0)
    return Result<DiscToc>::failure(2, "no table of contents on " + drive.device);
  return Result<DiscToc>::of(std::move(toc));
}

}  // namespace

// Code 3 reports a drive that is not Ready, whether its tray is open, it holds no disc, or it is
// not yet readable.
Result<DiscToc> readDiscToc(const Drive &drive) {
  if (driveStatus(drive) != DriveStatus::Ready)
    return Result<DiscToc>::failure(3, "no readable disc in " + drive.device);
  return drive.image ? imageToc(drive) : deviceToc(drive);
}

}  // namespace varelune::cdrom
