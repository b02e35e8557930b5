#pragma once

#include "platform/audio/bass.h"
#include "platform/audio/source.h"
#include "platform/cdrom/drivetable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace varelune::audio::cd {

constexpr std::uint32_t kSectorBytes = 2352;

struct Track {
  int number = 1;  // as the table of contents numbers it
  bool audio = true;
  std::uint32_t frames = 0;  // the track's own frames, without a session gap
};

// The table of contents of the drive's disc. Asks the drive's state first,
// so that an empty drive or an open tray answers at once (BASS_ERROR_NOCD).
std::optional<std::vector<Track>> readToc(const cdrom::Drive &drive, DWORD *error);

// A source of one audio track (0-based index into the table of contents),
// 44100 Hz stereo 16-bit. decode: read for a rip (error correction on real
// drives) rather than for playing.
std::unique_ptr<Source> openTrack(const cdrom::Drive &drive, std::size_t track, bool decode,
                                  DWORD *error);

}  // namespace varelune::audio::cd
