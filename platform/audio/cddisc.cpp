/*
 * Reads CD audio as a Source of 44100 Hz 16-bit stereo PCM, either from optical drives through
 * libcdio or from cue-sheet disc images. readToc checks that the drive is ready and builds the
 * track list: from the cue sheet for an image, or from the drive's table of contents. For the
 * track that ends where the last session begins, the session gap is trimmed. openTrack reads that
 * list afresh, finds the chosen track's start sector and wraps it in a CdSource, which serves
 * bytes from a cache of up to kBatchSectors sectors. Decode streams on real drives read through
 * cdparanoia, which reads sectors in order and must be repositioned on every seek.
 */
#include "platform/audio/cddisc.h"

#include "platform/audio/cdioondemand.h"

#include "platform/cdrom/cuesheet.h"
#include "platform/cdrom/drivestate.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cstring>

namespace varelune::audio::cd {

namespace {

constexpr std::uint32_t kBatchSectors = 16;

struct CdioCloser {
  void operator()(CdIo_t *cdio) const { cdio_destroy(cdio); }
};
using CdioHandle = std::unique_ptr<CdIo_t, CdioCloser>;

CdioHandle openCdio(const cdrom::Drive &drive) {
  // Its warnings about images would land on the program's standard error.
  static const bool quiet = [] {
    audio::cdio::setLogLevel(CDIO_LOG_ERROR);
    return true;
  }();
  (void)quiet;
  // Images open through the cue sheet named by drive.device, and drives through the Linux driver.
  // A failed open gives an empty handle, which callers test.
  return CdioHandle(drive.image ? cdio_open_cue(drive.device.c_str())
                                : cdio_open(drive.device.c_str(), DRIVER_LINUX));
}

// The image's tracks from its cue sheet, which knows the session gap.
std::optional<std::vector<Track>> imageToc(const cdrom::Drive &drive) {
  const auto sheet = cdrom::parseCueSheet(drive.device);
  // An unreadable cue sheet gives no list, which readToc reports as BASS_ERROR_NOCD.
  if (!sheet.ok()) return std::nullopt;
  std::vector<Track> tracks;
  for (const cdrom::CueTrack &t : sheet.value.tracks)
    tracks.push_back({t.number, t.audio, t.frames});
  return tracks;
}

// A real disc's tracks; an audio track followed by a later session loses
// the session gap.
std::optional<std::vector<Track>> driveToc(CdIo_t *cdio) {
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return std::nullopt;
  lsn_t lastSession = 0;
  // If the session query fails, lastSession stays 0 and no gap is trimmed.
  if (cdio_get_last_session(cdio, &lastSession) != DRIVER_OP_SUCCESS) lastSession = 0;
  std::vector<Track> tracks;
  for (track_t i = first; i < first + count; ++i) {
    const lsn_t start = cdio_get_track_lsn(cdio, i);
    const lsn_t next = cdio_get_track_lsn(
        cdio, static_cast<track_t>(i + 1 == first + count ? CDIO_CDROM_LEADOUT_TRACK : i + 1));
    // One unreadable or out-of-order entry discards the whole table.
    if (start == CDIO_INVALID_LSN || next == CDIO_INVALID_LSN || next <= start) return std::nullopt;
    std::uint32_t frames = static_cast<std::uint32_t>(next - start);
    // Example: a track starting at sector 0 whose next entry is the last session's start at 20000
    // keeps 20000 minus kSessionGapFrames frames. A track no longer than the gap keeps its full
    // count.
    if (lastSession > 0 && next == lastSession && frames > cdrom::kSessionGapFrames)
      frames -= cdrom::kSessionGapFrames;
    // number keeps libcdio's own track number, which openTrack passes back to cdio_get_track_lsn;
    // the list index is the 0-based track the API uses.
    tracks.push_back({i, cdio_get_track_format(cdio, i) == TRACK_FORMAT_AUDIO, frames});
  }
  return tracks;
}

PcmFormat cdFormat() {
  PcmFormat format;
  format.rate = 44100;
  format.channels = 2;
  format.bits = 16;
  format.sourceBits = 16;
  return format;
}

// One audio track read sector by sector; a failed read ends it as failed.
class CdSource final : public Source {
 public:
  CdSource(const cdrom::Drive &drive, CdioHandle cdio, lsn_t first, std::uint32_t frames,
           bool decode)
      : drive_(drive), cdio_(std::move(cdio)), first_(first), frames_(frames) {
    // Paranoia is tried only for decode streams on real drives. If any of its steps fails,
    // paranoia_ stays null and fill uses plain sector reads.
    if (decode && !drive.image) startParanoia();
  }
  ~CdSource() override {
    if (paranoia_) cdio_paranoia_free(paranoia_);
    // This close variant leaves the libcdio handle alone, because cdio_ owns it and is destroyed
    // only after this body.
    if (cdda_) cdio_cddap_close_no_free_cdio(cdda_);
  }

  const PcmFormat &format() const override { return format_; }
  std::uint64_t lengthBytes() const override { return std::uint64_t{frames_} * kSectorBytes; }
  bool lengthExact() const override { return true; }
  bool atEnd() const override { return failed_ || position_ >= lengthBytes(); }
  bool failed() const override { return failed_; }
  std::uint64_t position() const override { return position_; }

  bool seek(std::uint64_t bytes) override {
    if (bytes > lengthBytes()) return false;
    // The position is rounded down to a whole 4-byte frame: 10 becomes 8. Seeking to exactly the
    // length is allowed and leaves the source at its end.
    position_ = bytes - bytes % 4;
    // Clearing failed_ and dropping the cache lets a track that failed be read again from the new
    // place.
    failed_ = false;
    cached_ = 0;
    seekParanoia();
    return true;
  }

  std::size_t read(std::uint8_t *out, std::size_t bytes) override {
    // Requests are cut to whole frames, so a request under 4 bytes returns 0.
    bytes -= bytes % 4;
    std::size_t done = 0;
    while (done < bytes && !atEnd()) {
      const std::uint32_t sector = static_cast<std::uint32_t>(position_ / kSectorBytes);
      // A failed fill marks the source failed, which atEnd treats as the end; bytes already copied
      // are still returned.
      if (!cachedHolds(sector) && !fill(sector)) {
        failed_ = true;
        break;
      }
      const auto at =
          static_cast<std::size_t>(position_ - std::uint64_t{cacheFirst_} * kSectorBytes);
      // The copy runs to the end of the cached batch or of the request, whichever comes first; the
      // loop then fills the next batch.
      const std::size_t copied = std::min(bytes - done, cachedBytes() - at);
      std::memcpy(out + done, cache_.data() + at, copied);
      done += copied;
      position_ += copied;
    }
    return done;
  }

 private:
  std::size_t cachedBytes() const { return std::size_t{cached_} * kSectorBytes; }
  bool cachedHolds(std::uint32_t sector) const {
    return cached_ > 0 && sector >= cacheFirst_ && sector < cacheFirst_ + cached_;
  }

  bool fill(std::uint32_t sector) {
    // An image's tray that opens takes the disc away, as a drive's would.
    if (drive_.image && cdrom::isTrayOpen(drive_)) return false;
    // The last batch is shorter: for a 100-sector track, a fill at sector 96 reads 4 sectors.
    const std::uint32_t count = std::min(kBatchSectors, frames_ - sector);
    cache_.resize(std::size_t{kBatchSectors} * kSectorBytes);
    cacheFirst_ = sector;
    // cached_ stays 0 until a read succeeds, so after a failed fill cachedHolds accepts no sector.
    cached_ = 0;
    // The paranoia path ignores sector and reads from where paranoia stands, which seekParanoia
    // and sequential reading keep equal to sector.
    if (paranoia_) return fillParanoia(count);
    if (cdio_read_audio_sectors(cdio_.get(), cache_.data(), first_ + static_cast<lsn_t>(sector),
                                count) != DRIVER_OP_SUCCESS)
      return false;
    cached_ = count;
    return true;
  }

  bool fillParanoia(std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
      // Each call yields one sector, with at most 20 retries; cached_ counts the sectors already
      // copied.
      const std::int16_t *data = cdio_paranoia_read_limited(paranoia_, nullptr, 20);
      if (!data) return false;
      std::memcpy(cache_.data() + std::size_t{i} * kSectorBytes, data, kSectorBytes);
      ++cached_;
    }
    return true;
  }

  void startParanoia() {
    cdda_ = cdio_cddap_identify_cdio(cdio_.get(), CDDA_MESSAGE_FORGETIT, nullptr);
    if (!cdda_ || cdio_cddap_open(cdda_) != 0) return;
    paranoia_ = cdio_paranoia_init(cdda_);
    if (!paranoia_) return;
    // Full checking without NEVERSKIP, so paranoia may give up on a sector after its retries
    // rather than retrying forever.
    cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    seekParanoia();
  }

  // Paranoia reads on from where it was put: the cache always starts there.
  void seekParanoia() {
    if (!paranoia_) return;
    cdio_paranoia_seek(paranoia_, first_ + static_cast<lsn_t>(position_ / kSectorBytes), SEEK_SET);
  }

  // The drive is held by value, so the source does not depend on the drive-table entry.
  const cdrom::Drive drive_;
  CdioHandle cdio_;
  const lsn_t first_;
  const std::uint32_t frames_;
  const PcmFormat format_ = cdFormat();
  cdrom_drive_t *cdda_ = nullptr;
  cdrom_paranoia_t *paranoia_ = nullptr;
  std::vector<std::uint8_t> cache_;
  std::uint32_t cacheFirst_ = 0;
  std::uint32_t cached_ = 0;
  std::uint64_t position_ = 0;
  bool failed_ = false;
};

bool ready(const cdrom::Drive &drive, DWORD *error) {
  // Only a Ready drive passes; any other status becomes BASS_ERROR_NOCD.
  if (cdrom::driveStatus(drive) == cdrom::DriveStatus::Ready) return true;
  *error = BASS_ERROR_NOCD;
  return false;
}

}  // namespace

std::optional<std::vector<Track>> readToc(const cdrom::Drive &drive, DWORD *error) {
  if (!ready(drive, error)) return std::nullopt;
  std::optional<std::vector<Track>> tracks;
  if (drive.image) {
    tracks = imageToc(drive);
  } else if (CdioHandle cdio = openCdio(drive)) {
    tracks = driveToc(cdio.get());
  }
  // A missing or empty list sets BASS_ERROR_NOCD; the empty list itself is still returned.
  if (!tracks || tracks->empty()) *error = BASS_ERROR_NOCD;
  return tracks;
}

std::unique_ptr<Source> openTrack(const cdrom::Drive &drive, std::size_t track, bool decode,
                                  DWORD *error) {
  // The table is read afresh on every open, so a changed disc is seen.
  const auto tracks = readToc(drive, error);
  if (!tracks) return nullptr;
  if (track >= tracks->size() || !(*tracks)[track].audio) {
    *error = BASS_ERROR_CDTRACK;
    return nullptr;
  }
  CdioHandle cdio = openCdio(drive);
  const lsn_t first =
      cdio ? cdio_get_track_lsn(cdio.get(), static_cast<track_t>((*tracks)[track].number))
           : CDIO_INVALID_LSN;
  // A handle that would not open, or a track whose start libcdio cannot give, ends as
  // BASS_ERROR_NOCD.
  if (first == CDIO_INVALID_LSN) {
    *error = BASS_ERROR_NOCD;
    return nullptr;
  }
  return std::make_unique<CdSource>(drive, std::move(cdio), first, (*tracks)[track].frames, decode);
}

}  // namespace varelune::audio::cd
