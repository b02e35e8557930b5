#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/cdrom/cuesheet.h"

namespace varelune::cdrom {

using CdTextPack = std::array<std::uint8_t, 18>;

// The CD-Text packs a drive returns for the sheet: one block (language
// English, ISO 8859-1) with the title, performer, songwriter, composer,
// arranger and message packs that hold text, then the three size packs,
// each with its CRC. Empty when the sheet has no CD-Text. At most 256 packs:
// text that does not fit is cut at a pack boundary, the longest string
// first, so the other fields stay whole. A pack's track byte is the track
// of its first text byte, as a drive gives it.
std::vector<CdTextPack> cdTextPacks(const CueSheet &sheet);

// The CRC of a pack's first 16 bytes (CRC-16/CCITT, inverted).
std::uint16_t cdTextCrc(const std::uint8_t *bytes, std::size_t length);

}  // namespace varelune::cdrom
