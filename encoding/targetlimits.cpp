#include "encoding/targetlimits.h"

#include <QByteArray>

namespace varelune::encoding {

namespace {

// Musepack's encoder takes these rates and no other.
constexpr std::uint32_t kMpcRates[] = {32000, 37800, 44100, 48000};
constexpr std::span<const std::uint32_t> kAnyRate;

// The limits the real encoders behind the Plugins folder (and the APE codec
// and the WMA encoder in-process) enforce or would cross in silence.
// name, channels, integer bits, float, rates, highest rate
constexpr TargetLimits kLimits[] = {
    {"MP3", 2, 0, false, kAnyRate, 0},
    {"APE", 2, 24, false, kAnyRate, 0},
    {"MPC", 2, 0, false, kMpcRates, 0},
    {"OGG", 255, 0, false, kAnyRate, 200000},
    // FLAC's header holds rates up to 655,350 Hz.
    {"FLAC", 8, 32, false, kAnyRate, 655350},
    {"AAC", 8, 0, false, kAnyRate, 0},
    {"WV", 0, 32, true, kAnyRate, 0},
    {"TTA", 0, 24, false, kAnyRate, 0},
    {"OFR", 0, 0, false, kAnyRate, 0},
    {"WMA", 8, 0, false, kAnyRate, 384000},
    {"MP4", 8, 0, false, kAnyRate, 0},
    {"M4A", 8, 0, false, kAnyRate, 0},
    {"SHN", 8, 16, false, kAnyRate, 0},
    {"PAC", 0, 0, false, kAnyRate, 0},
    // A WAV target is written in the source's own samples, 32-bit float
    // (a float WavPack's) too.
    {"WAV", 0, 32, true, kAnyRate, 0},
};

bool rateTaken(const TargetLimits &target, std::uint32_t rate) {
  if (target.mostRate != 0 && rate > target.mostRate) return false;
  if (target.rates.empty()) return true;
  for (std::uint32_t taken : target.rates)
    if (taken == rate) return true;
  return false;
}

}  // namespace

std::span<const TargetLimits> allTargetLimits() {
  return kLimits;
}

const TargetLimits *targetLimits(const char *name) {
  if (!name) return nullptr;
  for (const TargetLimits &row : kLimits)
    if (qstricmp(row.name, name) == 0) return &row;
  return nullptr;
}

std::optional<Limit> exceededLimit(const TargetLimits &target, const SourceShape &source) {
  if (target.mostChannels != 0 && source.channels > target.mostChannels) return Limit::Channels;
  if (!rateTaken(target, source.rate)) return Limit::Rate;
  // A lossy target reads the designed samples: depth is none of its limits.
  if (target.mostBits == 0) return std::nullopt;
  if (source.floatSamples) return target.holdsFloat ? std::nullopt : std::optional(Limit::Depth);
  if (source.bits > target.mostBits) return Limit::Depth;
  return std::nullopt;
}

}  // namespace varelune::encoding
