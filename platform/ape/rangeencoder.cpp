#include "platform/ape/rangeencoder.h"

#include <cstring>

namespace varelune::ape {
namespace {

constexpr std::uint32_t kTop = 1u << 31;
constexpr std::uint32_t kEscapeSymbol = 63;
// More than the bytes one value can add: its five operations at most narrow
// the range by a little over 80 bits, each output byte takes 8; and the
// four bytes a normalisation writes whatever it keeps.
constexpr std::size_t kMaxBytesPerValue = 16;

// Start and width of each overflow symbol out of 2^16; symbols 21 to 63 have
// width 1 at 65472 + symbol.
struct OverflowModel {
  std::uint32_t starts[64];
  std::uint32_t widths[64];
  constexpr OverflowModel() : starts(), widths() {
    constexpr std::uint32_t kFirstWidths[21] = {19578, 16582, 12257, 7906, 4576, 2366, 1170,
                                                536,   261,   119,   65,   31,   19,   10,
                                                6,     3,     3,     2,    1,    1,    1};
    std::uint32_t start = 0;
    for (int s = 0; s < 64; ++s) {
      starts[s] = start;
      widths[s] = s < 21 ? kFirstWidths[s] : 1;
      start += widths[s];
    }
  }
};
constexpr OverflowModel kOverflowModel{};

// Division of 32-bit numbers by one divisor through its reciprocal: a
// multiplication instead of a division where the result is waited for.
// floor(n * ceil(2^63 / d) / 2^63) is floor(n / d) for every n < 2^32 and
// d <= 2^31 (the pivot stays below 2^27).
class Divisor {
 public:
  explicit Divisor(std::uint32_t d) : reciprocal_((~std::uint64_t(0) >> 1) / d + 1) {}

  std::uint32_t divide(std::uint32_t n) const {
    // The 96-bit product n * reciprocal in two halves, shifted by 63; the
    // sum cannot overflow since the reciprocal is at most 2^63.
    const std::uint64_t low = std::uint64_t(n) * std::uint32_t(reciprocal_);
    const std::uint64_t high = std::uint64_t(n) * (reciprocal_ >> 32);
    return std::uint32_t((high + (low >> 32)) >> 31);
  }

 private:
  std::uint64_t reciprocal_;
};

// The coder's state in locals while a run of values is coded: the output
// bytes may alias anything, so state reached through `this` would be
// stored and loaded again around every byte. low stays below 2^31: a carry
// out of it goes at once into the bytes already written.
struct Coder {
  std::uint32_t low;
  std::uint32_t range;
  std::uint8_t *out;

  // Into the last byte written, through any 0xFF bytes before it.
  void carry() {
    std::uint8_t *at = out;
    while (++*--at == 0) {
    }
  }

  void add(std::uint32_t amount) {
    low += amount;
    if (low & kTop) [[unlikely]] {
      carry();
      low &= kTop - 1;
    }
  }

  // Before each operation the range is brought back above 2^23, a byte at a
  // time: 0 to 3 bytes (range - 1 has 1 to 8 leading zero bits when none is
  // due; it is at least 127), counted at once and written without a branch.
  void normalize() {
    const int shift = (__builtin_clz(range - 1) - 1) & ~7;
    // The bytes are bits 30..23, 22..15 and 14..7 of low, in this order.
    const std::uint32_t next = __builtin_bswap32(low << 1);
    std::memcpy(out, &next, 4);
    out += shift >> 3;
    low = (low << shift) & (kTop - 1);
    range <<= shift;
  }

  void encodeSymbol(std::uint32_t symbol) {
    normalize();
    const std::uint32_t unit = range >> 16;
    add(unit * kOverflowModel.starts[symbol]);
    range = unit * kOverflowModel.widths[symbol];
  }

  void encodeBits16(std::uint32_t bits) {
    normalize();
    range >>= 16;
    add(range * bits);
  }

  void encodeUniform(std::uint32_t value, std::uint32_t total) {
    normalize();
    const std::uint32_t unit = range / total;
    add(unit * value);
    range = unit;
  }

  // The same with the division done ahead, off the path through the range.
  void encodeUniform(std::uint32_t value, const Divisor &total) {
    normalize();
    const std::uint32_t unit = total.divide(range);
    add(unit * value);
    range = unit;
  }

  void encodeValue(std::int32_t value, std::uint32_t &adaptiveSum) {
    // 2v - 1 for v > 0, -2v otherwise, without a branch on v's sign.
    const std::uint32_t positive = value > 0;
    const std::uint32_t folded = ((2 * std::uint32_t(value)) ^ (positive - 1)) + 1 - 2 * positive;
    std::uint32_t pivot = adaptiveSum >> 5;
    if (pivot == 0) pivot = 1;
    const Divisor divisor(pivot);
    const std::uint32_t overflow = divisor.divide(folded);
    const std::uint32_t remainder = folded - overflow * pivot;
    adaptiveSum += (folded + 1) / 2 - ((adaptiveSum + 16) >> 5);

    if (overflow < kEscapeSymbol) [[likely]] {
      encodeSymbol(overflow);
    } else {
      encodeSymbol(kEscapeSymbol);
      encodeBits16(overflow >> 16);
      encodeBits16(overflow & 0xFFFF);
    }
    if (pivot < 0x10000) [[likely]] {
      encodeUniform(remainder, divisor);
    } else {
      int shift = 0;
      while ((pivot >> shift) & ~0xFFFFu) ++shift;
      encodeUniform(remainder >> shift, (pivot >> shift) + 1);
      encodeUniform(remainder & ((1u << shift) - 1), 1u << shift);
    }
  }
};

}  // namespace

void RangeEncoder::reset(std::size_t prefixBytes) {
  low_ = 0;
  range_ = kTop;
  end_ = 0;
  reserve(prefixBytes);
  // The first byte out, which the decoder skips; no carry ever reaches it.
  bytes_[prefixBytes] = 0;
  end_ = prefixBytes + 1;
}

void RangeEncoder::reserve(std::size_t values) {
  const std::size_t needed = end_ + (values + 1) * kMaxBytesPerValue;
  if (bytes_.size() < needed) bytes_.resize(needed + needed / 2);
}

void RangeEncoder::encode(const std::int32_t *values, std::uint32_t &adaptiveSum, int count) {
  reserve(std::size_t(count));
  Coder coder{low_, range_, bytes_.data() + end_};
  std::uint32_t sum = adaptiveSum;
  for (int i = 0; i < count; ++i) coder.encodeValue(values[i], sum);
  adaptiveSum = sum;
  low_ = coder.low;
  range_ = coder.range;
  end_ = std::size_t(coder.out - bytes_.data());
}

void RangeEncoder::encodePairs(const std::int32_t *first, std::uint32_t &firstSum,
                               const std::int32_t *second, std::uint32_t &secondSum, int count) {
  reserve(2 * std::size_t(count));
  Coder coder{low_, range_, bytes_.data() + end_};
  std::uint32_t sum0 = firstSum, sum1 = secondSum;
  for (int i = 0; i < count; ++i) {
    coder.encodeValue(first[i], sum0);
    coder.encodeValue(second[i], sum1);
  }
  firstSum = sum0;
  secondSum = sum1;
  low_ = coder.low;
  range_ = coder.range;
  end_ = std::size_t(coder.out - bytes_.data());
}

std::span<std::uint8_t> RangeEncoder::flush() {
  reserve(0);
  Coder coder{low_, range_, bytes_.data() + end_};
  coder.normalize();
  const std::uint32_t top = (coder.low >> 23) + 1;
  if (top > 0xFF) coder.carry();
  const std::uint8_t tail[4] = {std::uint8_t(top), 0, 0, 0};
  std::memcpy(coder.out, tail, 4);
  end_ = std::size_t(coder.out + 4 - bytes_.data());
  return {bytes_.data(), end_};
}

}  // namespace varelune::ape
