#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace varelune::encoding {

// What a source holds, as its decoder or its WAV header says.
struct SourceShape {
  int channels = 2;
  std::uint32_t rate = 44100;
  int bits = 16;              // integer bits a sample; 0: not known (a lossy source)
  bool floatSamples = false;  // floating-point samples, or deeper ones the decoder cannot keep
};

// What a target can hold exactly. A lossy target reads the designed 16
// bits whatever the source has, so depth is no limit of it.
struct TargetLimits {
  const char *name;                      // "TTA", as the format tables name the target
  int mostChannels;                      // 0: no limit of its own
  int mostBits;                          // integer bits it keeps; 0: a lossy target
  bool holdsFloat;                       // keeps 32-bit float samples as they are
  std::span<const std::uint32_t> rates;  // the only rates it takes; empty: any
  std::uint32_t mostRate;                // 0: any
};

// Which limit a source goes beyond, the first one found.
enum class Limit { Channels, Rate, Depth };

// One row per target; nullptr for a name without one (compared without case).
const TargetLimits *targetLimits(const char *name);
std::span<const TargetLimits> allTargetLimits();

// The limit the source exceeds, none when the target holds it exactly.
std::optional<Limit> exceededLimit(const TargetLimits &target, const SourceShape &source);

}  // namespace varelune::encoding
