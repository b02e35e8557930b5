#pragma once

#include <cstdint>

namespace varelune::ape {

// The first two prediction stages of one channel stream: a scaled
// first-order filter, then an adaptive predictor over the stream's own past
// and over a cross input (the other stream; 0 for mono). Every sum wraps at
// 32 bits, as the decoder computes it.
class StagePredictor {
 public:
  StagePredictor() { reset(); }

  void reset();
  // value v(t) and cross input u(t) -> residue.
  std::int32_t compress(std::int32_t value, std::int32_t cross);

 private:
  std::int32_t previousValue_;
  std::int32_t previousCross_;
  std::int32_t a_[4];  // a(t-1) .. a(t-4)
  std::int32_t b_[4];  // b(t-1) .. b(t-4)
  std::int32_t coefficientsA_[4];
  std::int32_t coefficientsB_[5];
};

}  // namespace varelune::ape
