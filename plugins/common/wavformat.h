#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/base/fd.h"
#include "platform/base/result.h"
#include "platform/base/wavheader.h"

namespace varelune::plugins {

struct PcmFormat {
  int channels = 2;
  uint32_t rate = 44100;
  int bits = 16;  // 8 (unsigned), 16, 24 or 32 (signed little-endian)
  int frameBytes() const { return channels * (bits / 8); }
  base::WavFormat wav() const;
};

// The header for `dataBytes` of this PCM (see base::makeWavHeader).
std::vector<uint8_t> canonicalWavHeader(const PcmFormat &format, uint64_t dataBytes,
                                        base::WavHeaderForm form = base::WavHeaderForm::Auto);

// Reads from a descriptor until `size` bytes or the end; returns the count.
class FdReader {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  size_t read(uint8_t *buffer, size_t size) { return base::readFull(fd_, buffer, size, &failed_); }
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

// Reads a RIFF/WAVE header up to the first sample byte and accepts PCM
// (also in the extensible form), 1 to 8 channels, the bits in `allowedBits`.
Result<WavStream> readWavHeader(FdReader &reader, std::initializer_list<int> allowedBits);

using base::writeAll;

}  // namespace varelune::plugins
