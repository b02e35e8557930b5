#pragma once

#include <cstdint>
#include <memory>

namespace varelune::ape {

// The first two prediction stages of one channel stream: a scaled
// first-order filter, then an adaptive predictor over the stream's own past
// and over a cross input (the other stream; 0 for mono). Every sum wraps at
// 32 bits, as the decoder computes it.
class StagePredictor {
 public:
  StagePredictor();
  ~StagePredictor();
  StagePredictor(StagePredictor &&) noexcept;
  StagePredictor &operator=(StagePredictor &&) noexcept;

  void reset();
  // Values v(t) with cross inputs u(t) (null: all 0, as for mono) to
  // residues, continuing from the values before.
  void compress(const std::int32_t *values, const std::int32_t *cross, std::int32_t *residues,
                int count);

  // One stream's part of a run over count values.
  struct Run {
    const std::int32_t *values;
    const std::int32_t *cross;
    std::int32_t *residues;
  };
  // Two streams' predictors side by side (the stereo streams, both with a
  // cross input): the same results as one after the other, in less time.
  static void compressPair(StagePredictor &first, const Run &firstRun, StagePredictor &second,
                           const Run &secondRun, int count);

 private:
  struct PairTerms;
  struct PairCoefficients;

  template <bool HasCross>
  void run(const std::int32_t *values, const std::int32_t *cross, std::int32_t *residues,
           int count);

  std::int32_t previousValue_;
  std::int32_t previousCross_;
  // The stream's own terms: a(t-1), then the differences a(t-1) - a(t-2),
  // a(t-2) - a(t-3), a(t-3) - a(t-4).
  std::uint32_t termsA_[4];
  // b(t-1), then b(t-1) - b(t-2), b(t-2) - b(t-3), b(t-3) - b(t-4).
  std::uint32_t pastB_[4];
  std::int32_t coefficientsA_[4];
  std::int32_t coefficientsB_[5];
  std::unique_ptr<PairTerms> pairTerms_;  // room for compressPair, made when first used
};

}  // namespace varelune::ape
