#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/base/result.h"

namespace varelune::plugins {

struct PcmFormat {
  int channels = 2;
  uint32_t rate = 44100;
  int bits = 16;  // 8 (unsigned), 16, 24 or 32 (signed little-endian)
  int frameBytes() const { return channels * (bits / 8); }
};

// The 44-byte PCM header with sizes for `dataBytes` (0xFFFFFFFF where they
// would not fit). An odd data size counts the RIFF pad byte.
std::array<uint8_t, 44> canonicalWavHeader(const PcmFormat &format, uint64_t dataBytes);

// Reads from a descriptor until `size` bytes or the end; returns the count.
class FdReader {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  size_t read(uint8_t *buffer, size_t size);
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

struct WavStream {
  PcmFormat format;
  bool lengthKnown = false;  // false when the header says 0xFFFFFFFF
  uint64_t dataBytes = 0;    // the header's data size when known
};

// Reads a RIFF/WAVE header up to the first sample byte: PCM (also in the
// extensible form), 1 to 8 channels, the bits in `allowedBits`.
Result<WavStream> readWavHeader(FdReader &reader, std::initializer_list<int> allowedBits);

// Writes the whole buffer to a descriptor; false on a write error.
bool writeAll(int fd, const uint8_t *data, size_t size);

}  // namespace varelune::plugins
