#include "platform/audio/waveheader.h"

#include <cstring>

namespace varelune::audio {

namespace {

void put16(std::uint8_t *at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t *at, std::uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;

}  // namespace

std::array<std::uint8_t, 44> makeWaveHeader(std::uint32_t rate, std::uint32_t channels,
                                            std::uint32_t bits, std::uint64_t dataBytes,
                                            bool exact) {
  std::array<std::uint8_t, 44> header{};
  std::uint8_t *h = header.data();
  const bool sized = exact && dataBytes > 0 && dataBytes + 36 <= kUnknownSize;
  const std::uint32_t blockAlign = channels * bits / 8;
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, sized ? static_cast<std::uint32_t>(dataBytes + 36) : kUnknownSize);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, channels);
  put32(h + 24, rate);
  put32(h + 28, rate * blockAlign);
  put16(h + 32, blockAlign);
  put16(h + 34, bits);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, sized ? static_cast<std::uint32_t>(dataBytes) : kUnknownSize);
  return header;
}

}  // namespace varelune::audio
