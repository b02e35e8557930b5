/*
 * Packs values most significant bit first into a growing byte vector, keeping fewer than eight
 * unwritten bits in a 64-bit accumulator between calls. Every code the writer offers, including
 * zero runs, Rice codes, signed Rice codes and length-prefixed values, ends in put. takeBytes
 * drains the whole bytes while flushedBits_ keeps bitCount counting them.
 */
#include "plugins/shortn32/bitwriter.h"

#include <bit>

namespace varelune::plugins {

void BitWriter::put(uint32_t value, int bits) {
  if (bits == 0) return;
  const uint64_t mask = bits == 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
  pending_ = (pending_ << bits) | (value & mask);
  pendingBits_ += bits;
  while (pendingBits_ >= 8) {
    pendingBits_ -= 8;
    bytes_.push_back(static_cast<uint8_t>(pending_ >> pendingBits_));
  }
  // Clearing everything above the pending bits keeps the accumulator under eight live bits, so the
  // next shift by up to 32 cannot overflow 64 bits.
  pending_ &= (1ull << pendingBits_) - 1;
}

void BitWriter::putZeros(uint64_t count) {
  while (count >= 32) {
    put(0, 32);
    count -= 32;
  }
  put(0, static_cast<int>(count));
}

void BitWriter::uvar(uint32_t value, int k) {
  // With value 9 and k 2 this writes two zeros, then the one below, then the low bits 01: five
  // bits in all.
  putZeros(k >= 32 ? 0 : value >> k);
  put(1, 1);
  put(value, k);
}

void BitWriter::svar(int32_t value, int k) {
  uvar(foldSigned(value), k + 1);
}

void BitWriter::ulong(uint32_t value) {
  // For 256 the length is 9, written as two zeros, a one and 01; then 256 follows as a one and
  // nine bits.
  const int length = static_cast<int>(std::bit_width(value));
  uvar(static_cast<uint32_t>(length), 2);
  uvar(value, length);
}

void BitWriter::padToByte() {
  if (pendingBits_ > 0) put(0, 8 - pendingBits_);
}

std::vector<uint8_t> BitWriter::takeBytes() {
  std::vector<uint8_t> out;
  out.swap(bytes_);
  flushedBits_ += out.size() * 8;
  return out;
}

std::vector<uint8_t> BitWriter::allBytes() const {
  std::vector<uint8_t> out = bytes_;
  if (pendingBits_ > 0) out.push_back(static_cast<uint8_t>(pending_ << (8 - pendingBits_)));
  return out;
}

}  // namespace varelune::plugins
