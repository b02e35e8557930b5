#pragma once

#include <cstdint>
#include <vector>

namespace varelune::plugins {

// MSB-first bit writer with the variable-length codes of Shorten streams.
class BitWriter {
 public:
  void put(uint32_t value, int bits);  // bits <= 32
  void putZeros(uint64_t count);
  // Unsigned Rice code: (v >> k) zeros, a one, the low k bits.
  void uvar(uint32_t value, int k);
  // Signed: folded to 2v or -2v-1 and written with k + 1 low bits.
  void svar(int32_t value, int k);
  // Its bit length first (as uvar with 2 bits), then the value with that many bits.
  void ulong(uint32_t value);
  void padToByte();

  uint64_t bitCount() const { return flushedBits_ + bytes_.size() * 8 + pendingBits_; }
  // Hands over the whole bytes written so far; a partial last byte stays.
  std::vector<uint8_t> takeBytes();
  // Whole bytes so far plus the partial last byte (zero-filled).
  std::vector<uint8_t> allBytes() const;

 private:
  std::vector<uint8_t> bytes_;
  uint64_t pending_ = 0;  // low pendingBits_ bits are not yet in bytes_
  int pendingBits_ = 0;
  uint64_t flushedBits_ = 0;
};

inline uint32_t foldSigned(int32_t value) {
  return value >= 0 ? 2u * static_cast<uint32_t>(value)
                    : 2u * static_cast<uint32_t>(-(value + 1)) + 1u;
}

}  // namespace varelune::plugins
