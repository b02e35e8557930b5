#pragma once

#include <array>
#include <cstdint>

namespace varelune::audio {

// The 44-byte RIFF/WAVE header before the data an encoder receives. With an
// exact data size that fits, the sizes are exact; otherwise both are
// 0xFFFFFFFF ("read to the end"), never 0.
std::array<std::uint8_t, 44> makeWaveHeader(std::uint32_t rate, std::uint32_t channels,
                                            std::uint32_t bits, std::uint64_t dataBytes,
                                            bool exact);

}  // namespace varelune::audio
