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
  // Two filters of the same order (the two stereo streams' filters) side by
  // side: the same results as one after the other, in less time, since
  // each value must wait for the one before it in its own stream only.
  static void compressPair(NNFilter &first, std::int32_t *firstValues, NNFilter &second,
                           std::int32_t *secondValues, int count);

  int order() const { return order_; }

  // One filter's part of a run over count values.
  struct Run {
    int order;
    int shift;
    std::int16_t *coefficients;
    const std::int16_t *history;  // entry i + order is value i's input
    const std::int16_t *adapt;    // aligned with history
    std::int32_t *values;         // inputs in, residues out
  };

 private:
  using Kernel = void (*)(const Run &run, int count);
  using PairKernel = void (*)(const Run &first, const Run &second, int count);

  Run prepare(std::int32_t *values, int count);
  void keepLastWindow(int count);

  int order_;
  int shift_;
  Kernel kernel_;
  PairKernel pairKernel_;
  std::vector<std::int16_t> coefficients_;
  // The last `order` inputs (saturated) and their adapt steps, then those of
  // the values being filtered.
  std::vector<std::int16_t> history_;
  std::vector<std::int16_t> adapt_;
  std::int32_t average_ = 0;  // of the inputs' magnitudes
};

}  // namespace varelune::ape
