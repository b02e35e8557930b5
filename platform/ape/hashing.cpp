/*
 * Computes CRC-32 and MD5 over byte streams fed in pieces. Crc32::update folds eight bytes at a
 * time through eight tables built at compile time, then finishes the leftover bytes one at a time
 * through the first table. Md5::update keeps a partial 64-byte block in pending_ and passes each
 * whole block to compress, whose 64 steps are expanded at compile time from step templates.
 * Md5::finish adds the padding and length through update itself, then reads the state out as the
 * digest.
 */
#include "platform/ape/hashing.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace varelune::ape {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// tables[k][b]: the CRC of byte b followed by k zero bytes, so that eight
// bytes are folded in with eight look-ups.
struct CrcTables {
  std::uint32_t tables[8][256];

  // Row 0 is the one-byte table: each byte is run through eight shift-and-xor rounds of the
  // reflected polynomial. Row k extends row k-1 by one zero byte: it shifts out the low byte and
  // folds that byte through row 0.
  constexpr CrcTables() : tables() {
    for (std::uint32_t b = 0; b < 256; ++b) {
      std::uint32_t crc = b;
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? kPolynomial : 0);
      tables[0][b] = crc;
    }
    for (int k = 1; k < 8; ++k) {
      for (int b = 0; b < 256; ++b) {
        const std::uint32_t previous = tables[k - 1][b];
        tables[k][b] = (previous >> 8) ^ tables[0][previous & 0xFF];
      }
    }
  }
};

// Every entry is computed during compilation, so there is no table setup at run time.
constexpr CrcTables kCrc;

std::uint32_t loadLittleEndian32(const std::uint8_t *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

}  // namespace

void Crc32::update(const void *data, std::size_t count) {
  const auto *p = static_cast<const std::uint8_t *>(data);
  const auto &t = kCrc.tables;
  std::uint32_t crc = state_;
  // The running CRC is xored into the first four bytes because, reflected, its low byte lines up
  // with the oldest byte. That oldest byte still has seven bytes to pass, so it uses row 7, and
  // the eighth byte uses row 0.
  for (; count >= 8; count -= 8, p += 8) {
    const std::uint32_t low = loadLittleEndian32(p) ^ crc;
    const std::uint32_t high = loadLittleEndian32(p + 4);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
  }
  // Fewer than eight bytes remain, so each takes the plain one-table step; a count of zero leaves
  // the state unchanged.
  for (; count > 0; --count) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
  state_ = crc;
}

namespace {

// Per round: the shift of each of its steps; the constants are
// floor(2^32 * |sin(i + 1)|).
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr std::uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n comes from kShifts, which holds only values from 4 to 23, so neither shift reaches 32.
inline std::uint32_t rotateLeft(std::uint32_t v, int n) {
  return (v << n) | (v >> (32 - n));
}

}  // namespace

namespace {

// Picks the message word a step reads: round 0 reads them in order and the other rounds permute
// them. For example, step 17 reads (85+1)%16 = 6, step 33 reads (99+5)%16 = 8, and step 49 reads
// 343%16 = 7.
constexpr int wordOf(int step) {
  const int round = step / 16;
  return round == 0   ? step
         : round == 1 ? (5 * step + 1) % 16
         : round == 2 ? (3 * step + 5) % 16
                      : (7 * step) % 16;
}

// One step. The newest word, b, comes in last: the rest of the sum is
// made while b is still being computed, which keeps the chain from one step
// to the next short.
template <int kStep>
inline void step(std::uint32_t &a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 const std::uint32_t *words) {
  constexpr int kRound = kStep / 16;
  a += words[wordOf(kStep)] + kSines[kStep];
  if constexpr (kRound == 0) {
    a += d ^ (b & (c ^ d));
  } else if constexpr (kRound == 1) {
    a += c & ~d;  // the two halves never share a bit
    a += b & d;
  } else if constexpr (kRound == 2) {
    a += b ^ (c ^ d);
  } else {
    a += c ^ (b | ~d);
  }
  a = b + rotateLeft(a, kShifts[kRound][kStep % 4]);
}

// Each step passes the registers rotated one place, so each of a, b, c, d is rewritten once per
// four steps and is back in its own role afterwards.
template <int kFirst>
inline void fourSteps(std::uint32_t &a, std::uint32_t &b, std::uint32_t &c, std::uint32_t &d,
                      const std::uint32_t *words) {
  step<kFirst>(a, b, c, d, words);
  step<kFirst + 1>(d, a, b, c, words);
  step<kFirst + 2>(c, d, a, b, words);
  step<kFirst + 3>(b, c, d, a, words);
}

// The fold expands groups 0, 4, ..., 60 in order, so every one of the 64 steps has its word,
// constant and shift fixed at compile time.
template <int... kFirsts>
inline void steps(std::uint32_t &a, std::uint32_t &b, std::uint32_t &c, std::uint32_t &d,
                  const std::uint32_t *words, std::integer_sequence<int, kFirsts...>) {
  (fourSteps<kFirsts * 4>(a, b, c, d, words), ...);
}

}  // namespace

void Md5::compress(const std::uint8_t *block) {
  std::uint32_t words[16];
  for (int i = 0; i < 16; ++i) words[i] = loadLittleEndian32(block + 4 * i);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  steps(a, b, c, d, words, std::make_integer_sequence<int, 16>());
  // The results are added to the previous state rather than replacing it, so each block builds on
  // all the blocks before it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::update(const void *data, std::size_t count) {
  const auto *p = static_cast<const std::uint8_t *>(data);
  // held counts the bytes of an unfinished block waiting in pending_; it is taken before this
  // call's bytes are added to bytes_.
  std::size_t held = std::size_t(bytes_ % 64);
  bytes_ += count;
  // A partial block is topped up first; if this call still cannot fill it, the bytes stay buffered
  // and nothing is compressed.
  if (held != 0) {
    const std::size_t take = std::min(count, 64 - held);
    std::memcpy(pending_ + held, p, take);
    p += take;
    count -= take;
    held += take;
    if (held < 64) return;
    compress(pending_);
  }
  // Whole blocks are compressed straight from the caller's data without copying; the remainder,
  // under 64 bytes, waits in pending_.
  for (; count >= 64; count -= 64, p += 64) compress(p);
  std::memcpy(pending_, p, count);
}

std::array<std::uint8_t, 16> Md5::finish() {
  // 0x80, zeros up to 56 bytes into a block, then the length in bits.
  const std::uint64_t bits = bytes_ * 8;
  const std::size_t held = std::size_t(bytes_ % 64);
  std::uint8_t tail[72] = {0x80};
  // The padding is sized so that the 8 length bytes end a block exactly. With held 10: 46 bytes of
  // 0x80 and zeros plus 8 gives 64. With held 60: 60 + 8 = 68, which finishes this block and one
  // more.
  const std::size_t padding = (held < 56 ? 56 : 120) - held;
  for (int i = 0; i < 8; ++i) tail[padding + std::size_t(i)] = std::uint8_t(bits >> (8 * i));
  // bits was captured before this call, because update adds the padding bytes to bytes_.
  update(tail, padding + 8);
  std::array<std::uint8_t, 16> digest{};
  // The digest is the four state words, each written low byte first.
  for (int i = 0; i < 16; ++i)
    digest[std::size_t(i)] = std::uint8_t(state_[i / 4] >> (8 * (i % 4)));
  return digest;
}

}  // namespace varelune::ape
