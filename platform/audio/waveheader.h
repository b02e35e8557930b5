#pragma once

#include <cstdint>
#include <vector>

namespace varelune::audio {

// The RIFF/WAVE header before the data an encoder receives: extensible with
// a channel mask beyond two channels or 16 bits (encoders refuse the plain
// form there). With an exact data size that fits, the sizes are exact;
// otherwise both are 0xFFFFFFFF ("read to the end"), never 0.
std::vector<std::uint8_t> makeWaveHeader(std::uint32_t rate, std::uint32_t channels,
                                         std::uint32_t bits, std::uint64_t dataBytes, bool exact);

}  // namespace varelune::audio
