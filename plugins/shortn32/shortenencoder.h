#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/common/wavformat.h"
#include "plugins/shortn32/bitwriter.h"

namespace varelune::plugins {

// Lossless Shorten (format version 2) encoder for 8-bit unsigned and 16-bit
// PCM, 1 to 8 channels. Each channel block gets the cheapest of the fixed
// polynomial predictors, a quantised LPC predictor and the all-zero block,
// with the Rice parameter that gives the fewest bits.
class ShortenEncoder {
 public:
  static constexpr int kBlockSize = 256;
  static constexpr int kMaxLpcOrder = 8;

  explicit ShortenEncoder(const PcmFormat &format);

  // Stream header and the embedded WAV header for `dataBytes` of PCM.
  void begin(uint64_t dataBytes);
  // Interleaved PCM of `frames` frames (at most kBlockSize); a shorter block
  // must be the last one.
  void encodeBlock(const uint8_t *pcm, size_t frames);
  // End-of-stream command and padding.
  void finish();

  // The coded bytes so far (whole bytes only).
  std::vector<uint8_t> takeOutput() { return bits_.takeBytes(); }

  // The stream's beginning as begin() writes it for `dataBytes`: every size
  // has the same bit length, so it can be written over the first one.
  // `bitLength` receives its length; the last byte may be partial.
  std::vector<uint8_t> prefixFor(uint64_t dataBytes, uint64_t &bitLength) const;

 private:
  struct Channel {
    std::vector<int32_t> history;  // the last kMaxLpcOrder values, oldest first
  };
  void writePrefix(BitWriter &out, uint64_t dataBytes) const;
  void encodeChannel(Channel &channel, const std::vector<int32_t> &samples);

  PcmFormat format_;
  int32_t offset_;  // the running mean stays at the type's mean (no mean blocks)
  int currentBlock_ = kBlockSize;
  std::vector<Channel> channels_;
  BitWriter bits_;
};

}  // namespace varelune::plugins
