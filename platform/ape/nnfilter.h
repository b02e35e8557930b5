#pragma once

#include <cstdint>
#include <vector>

namespace varelune::ape {

// The adaptive filter of the higher levels, run forwards: turns a value
// into its residue so that the decoder's filter of the same order and shift
// gives the value back. State starts from zero at every frame.
class NNFilter {
 public:
  NNFilter(int order, int shift);

  void reset();
  // Filters count values in place.
  void compress(std::int32_t *values, int count);

  int order() const { return order_; }

 private:
  // Room for this many steps before the windows slide back to the start.
  static constexpr int kWindowSteps = 512;

  int order_;
  int shift_;
  std::vector<std::int16_t> coefficients_;
  std::vector<std::int16_t> history_;  // saturated inputs
  std::vector<std::int16_t> adapt_;    // aligned with history_
  int position_ = 0;                   // next slot; the window is [position - order, position)
  std::int32_t average_ = 0;
};

}  // namespace varelune::ape
