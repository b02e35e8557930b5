#include "platform/ape/rangeencoder.h"

#include <bit>
#include <cstring>

namespace varelune::ape {
namespace {

constexpr std::uint32_t kTop = 1u << 31;
constexpr std::uint32_t kEscapeSymbol = 63;
// More than the bytes one value can add: its five operations at most narrow
// the range by a little over 80 bits, each output byte takes 8; and the
// three bytes a normalisation writes whatever it keeps.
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

// The coder's state in locals while a run of values is coded: the output
// bytes may alias anything, so state reached through `this` would be
// stored and loaded again around every byte.
struct Coder {
  std::uint32_t low;
  std::uint32_t range;
  std::uint8_t *out;

  // A carry out of the low end goes into the bytes already written,
  // through any 0xFF bytes before them.
  void carry() {
    std::uint8_t *at = out;
    while (++*--at == 0) {
    }
  }

  // Before each operation the range is brought back above 2^23, a byte at a
  // time: 0 to 3 bytes, counted at once and written without a branch.
  void normalize() {
    const int bytes = (std::countl_zero(range - 1) - 1) >> 3;
    if ((low & kTop) != 0 && bytes != 0) [[unlikely]] {
      carry();
    }
    // The bytes are bits 30..23, 22..15 and 14..7 of low.
    const std::uint32_t next = low << 1;
    out[0] = std::uint8_t(next >> 24);
    out[1] = std::uint8_t(next >> 16);
    out[2] = std::uint8_t(next >> 8);
    out += bytes;
    // Without a byte out, a carry stays in low's top bit for the next one.
    const std::uint32_t keep = bytes != 0 ? kTop - 1 : ~0u;
    low = (low << (8 * bytes)) & keep;
    range <<= 8 * bytes;
  }

  void encodeSymbol(std::uint32_t symbol) {
    normalize();
    const std::uint32_t unit = range >> 16;
    low += unit * kOverflowModel.starts[symbol];
    range = unit * kOverflowModel.widths[symbol];
  }

  void encodeBits16(std::uint32_t bits) {
    normalize();
    range >>= 16;
    low += range * bits;
  }

  void encodeUniform(std::uint32_t value, std::uint32_t total) {
    normalize();
    const std::uint32_t unit = range / total;
    low += unit * value;
    range = unit;
  }

  void encodeValue(std::int32_t value, std::uint32_t &adaptiveSum) {
    const std::uint32_t folded =
        value > 0 ? 2 * std::uint32_t(value) - 1 : 0u - 2 * std::uint32_t(value);
    std::uint32_t pivot = adaptiveSum >> 5;
    if (pivot == 0) pivot = 1;
    const std::uint32_t overflow = folded / pivot;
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
      encodeUniform(remainder, pivot);
    } else {
      int shift = 0;
      while ((pivot >> shift) & ~0xFFFFu) ++shift;
      encodeUniform(remainder >> shift, (pivot >> shift) + 1);
      encodeUniform(remainder & ((1u << shift) - 1), 1u << shift);
    }
  }
};

}  // namespace

void RangeEncoder::reset(const std::uint8_t *prefix, std::size_t count) {
  low_ = 0;
  range_ = kTop;
  end_ = 0;
  reserve(count);
  std::memcpy(bytes_.data(), prefix, count);
  // The first byte out, which the decoder skips; no carry ever reaches it.
  bytes_[count] = 0;
  end_ = count + 1;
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

std::span<const std::uint8_t> RangeEncoder::flush() {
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
