#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/result.h"
#include "platform/cdrom/drivetable.h"

namespace varelune::cdrom {

struct TocEntry {
  int number = 1;
  std::uint32_t start = 0;  // LBA, lead-in not counted
  bool audio = true;
};

struct DiscToc {
  std::vector<TocEntry> tracks;
  std::uint32_t leadOut = 0;  // LBA
};

// The table of contents of the disc in a drive: from the cue sheet for an
// image (libcdio's cue reader ignores session gaps), from libcdio for a real
// drive. Fails at once when the drive is not ready.
Result<DiscToc> readDiscToc(const Drive &drive);

}  // namespace varelune::cdrom
