/*
 * Fills a base WAV format from the encoder's parameters and builds the header, with the
 * unknown-length marker unless an exact nonzero data size is given.
 */
#include "platform/audio/waveheader.h"

#include "platform/base/wavheader.h"

namespace varelune::audio {

std::vector<std::uint8_t> makeWaveHeader(std::uint32_t rate, std::uint32_t channels,
                                         std::uint32_t bits, std::uint64_t dataBytes, bool exact) {
  base::WavFormat format;
  format.rate = rate;
  format.channels = static_cast<int>(channels);
  format.bits = static_cast<int>(bits);
  return base::makeWavHeader(format, exact && dataBytes > 0 ? dataBytes : base::kWavUnknownLength);
}

}  // namespace varelune::audio
