#pragma once

#include <cstdint>
#include <vector>

namespace varelune::ape {

// The range coder of one frame and the value coding on top of it: each
// residue is folded to unsigned, split by a pivot that follows the stream's
// adaptive sum into an overflow symbol of a fixed model and a remainder.
// Bytes come out in logical order; the frame writer word-swaps them.
class RangeEncoder {
 public:
  explicit RangeEncoder(std::vector<std::uint8_t> &out) : out_(out) {}

  // The adaptive sum each stream starts a frame with.
  static constexpr std::uint32_t kInitialSum = 16384;

  // Starts a new frame (the output vector is the caller's to clear).
  void reset() {
    low_ = 0;
    range_ = kTop;
    buffer_ = 0;
    pendingBytes_ = 0;
  }

  void encodeValue(std::int32_t value, std::uint32_t &adaptiveSum) {
    const std::uint32_t folded =
        value > 0 ? 2 * std::uint32_t(value) - 1 : 0u - 2 * std::uint32_t(value);
    std::uint32_t pivot = adaptiveSum >> 5;
    if (pivot == 0) pivot = 1;
    const std::uint32_t overflow = folded / pivot;
    const std::uint32_t remainder = folded - overflow * pivot;
    adaptiveSum += (folded + 1) / 2 - ((adaptiveSum + 16) >> 5);

    if (overflow < kEscapeSymbol) {
      encodeSymbol(overflow);
    } else {
      encodeSymbol(kEscapeSymbol);
      encodeBits16(overflow >> 16);
      encodeBits16(overflow & 0xFFFF);
    }
    if (pivot < 0x10000) {
      encodeUniform(remainder, pivot);
    } else {
      int shift = 0;
      while ((pivot >> shift) & ~0xFFFFu) ++shift;
      encodeUniform(remainder >> shift, (pivot >> shift) + 1);
      encodeUniform(remainder & ((1u << shift) - 1), 1u << shift);
    }
  }

  void flush() {
    normalize();
    const std::uint32_t top = (low_ >> 23) + 1;
    if (top > 0xFF) {
      emitWithCarry(buffer_ + 1, 0x00);
    } else {
      emitWithCarry(buffer_, 0xFF);
    }
    out_.push_back(std::uint8_t(top));
    out_.push_back(0);
    out_.push_back(0);
    out_.push_back(0);
  }

 private:
  static constexpr std::uint32_t kTop = 1u << 31;
  static constexpr std::uint32_t kBottom = 1u << 23;
  static constexpr std::uint32_t kEscapeSymbol = 63;

  // Start and width of each overflow symbol out of 2^16; symbols 21 to 63
  // have width 1 at 65472 + symbol.
  static constexpr std::uint16_t kStarts[21] = {0,     19578, 36160, 48417, 56323, 60899, 63265,
                                                64435, 64971, 65232, 65351, 65416, 65447, 65466,
                                                65476, 65482, 65485, 65488, 65490, 65491, 65492};
  static constexpr std::uint16_t kWidths[21] = {19578, 16582, 12257, 7906, 4576, 2366, 1170,
                                                536,   261,   119,   65,   31,   19,   10,
                                                6,     3,     3,     2,    1,    1,    1};

  void emitWithCarry(std::uint32_t first, std::uint8_t pending) {
    out_.push_back(std::uint8_t(first));
    out_.insert(out_.end(), pendingBytes_, pending);
    pendingBytes_ = 0;
  }

  void normalize() {
    while (range_ <= kBottom) {
      if (low_ < (0xFFu << 23)) {
        emitWithCarry(buffer_, 0xFF);
        buffer_ = low_ >> 23;
      } else if (low_ & kTop) {
        emitWithCarry(buffer_ + 1, 0x00);
        buffer_ = (low_ >> 23) & 0xFF;
      } else {
        ++pendingBytes_;
      }
      low_ = (low_ << 8) & (kTop - 1);
      range_ <<= 8;
    }
  }

  void encodeSymbol(std::uint32_t symbol) {
    normalize();
    const std::uint32_t unit = range_ >> 16;
    if (symbol < 21) {
      low_ += unit * kStarts[symbol];
      range_ = unit * kWidths[symbol];
    } else {
      low_ += unit * (65472 + symbol);
      range_ = unit;
    }
  }

  void encodeBits16(std::uint32_t bits) {
    normalize();
    range_ >>= 16;
    low_ += range_ * bits;
  }

  void encodeUniform(std::uint32_t value, std::uint32_t total) {
    normalize();
    const std::uint32_t unit = range_ / total;
    low_ += unit * value;
    range_ = unit;
  }

  std::vector<std::uint8_t> &out_;
  std::uint32_t low_ = 0;
  std::uint32_t range_ = kTop;
  std::uint32_t buffer_ = 0;
  std::uint32_t pendingBytes_ = 0;
};

}  // namespace varelune::ape
