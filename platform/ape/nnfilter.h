#pragma once

#include <cstdint>
#include <vector>

namespace varelune::ape {

// The adaptive filter of the higher levels, run forwards: turns values into
// residues so that the decoder's filter of the same order and shift gives
// the values back. State starts from zero at every frame.
class NNFilter {
 public:
  // order: at least 16; the levels' orders (16, 32, 64, 256) are fastest.
  NNFilter(int order, int shift);

  void reset();
  // Filters count values in place.
  void compress(std::int32_t *values, int count);

  int order() const { return order_; }

 private:
  using Kernel = void (*)(int order, std::int16_t *coefficients, const std::int16_t *history,
                          const std::int16_t *adapt, std::int32_t *values, int count, int shift);

  void appendInputs(const std::int32_t *values, int count);
  void keepLastWindow(int count);

  int order_;
  int shift_;
  Kernel kernel_;
  std::vector<std::int16_t> coefficients_;
  // The last `order` inputs (saturated) and their adapt steps, then those of
  // the values being filtered; entry i + order is value i's.
  std::vector<std::int16_t> history_;
  std::vector<std::int16_t> adapt_;
  std::int32_t average_ = 0;  // of the inputs' magnitudes
};

}  // namespace varelune::ape
