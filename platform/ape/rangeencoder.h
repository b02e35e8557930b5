#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace varelune::ape {

// The range coder of one frame and the value coding on top of it: each
// residue is folded to unsigned, split by a pivot that follows the stream's
// adaptive sum into an overflow symbol of a fixed model and a remainder.
// Bytes come out in logical order; the frame writer word-swaps them.
class RangeEncoder {
 public:
  // The adaptive sum each stream starts a frame with.
  static constexpr std::uint32_t kInitialSum = 16384;

  // Starts a new frame whose bytes begin with `prefixBytes` bytes that the
  // caller fills in after the flush.
  void reset(std::size_t prefixBytes);
  // Codes count values of one stream.
  void encode(const std::int32_t *values, std::uint32_t &adaptiveSum, int count);
  // Codes count values of each of two streams, in turn: first[0],
  // second[0], first[1], ...
  void encodePairs(const std::int32_t *first, std::uint32_t &firstSum, const std::int32_t *second,
                   std::uint32_t &secondSum, int count);
  // Ends the frame: its bytes, the prefix first; valid until reset().
  std::span<std::uint8_t> flush();

 private:
  // Room for `values` more values and the flush.
  void reserve(std::size_t values);

  std::vector<std::uint8_t> bytes_;  // never shrinks: room for the next frames
  std::size_t end_ = 0;              // the frame's bytes so far
  std::uint32_t low_ = 0;
  std::uint32_t range_ = 0;
};

}  // namespace varelune::ape
