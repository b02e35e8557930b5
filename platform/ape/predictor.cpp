#include "platform/ape/predictor.h"

namespace varelune::ape {
namespace {

// -1 for a positive value, +1 for a negative one, 0 for zero.
inline std::int32_t negatedSign(std::int32_t v) {
  return (v < 0) - (v > 0);
}

inline std::int32_t scaledFirstOrder(std::int32_t value, std::int32_t previous) {
  return std::int32_t(std::uint32_t(value) - std::uint32_t((31 * std::int64_t(previous)) >> 5));
}

inline std::int32_t difference(std::int32_t a, std::int32_t b) {
  return std::int32_t(std::uint32_t(a) - std::uint32_t(b));
}

}  // namespace

void StagePredictor::reset() {
  previousValue_ = 0;
  previousCross_ = 0;
  for (int k = 0; k < 4; ++k) a_[k] = b_[k] = 0;
  coefficientsA_[0] = 360;
  coefficientsA_[1] = 317;
  coefficientsA_[2] = -109;
  coefficientsA_[3] = 98;
  for (auto &c : coefficientsB_) c = 0;
}

std::int32_t StagePredictor::compress(std::int32_t value, std::int32_t cross) {
  const std::int32_t a = scaledFirstOrder(value, previousValue_);
  const std::int32_t b = scaledFirstOrder(cross, previousCross_);

  const std::int32_t termsA[4] = {a_[0], difference(a_[0], a_[1]), difference(a_[1], a_[2]),
                                  difference(a_[2], a_[3])};
  const std::int32_t termsB[5] = {b, difference(b, b_[0]), difference(b_[0], b_[1]),
                                  difference(b_[1], b_[2]), difference(b_[2], b_[3])};
  std::uint32_t sumA = 0;
  for (int k = 0; k < 4; ++k) sumA += std::uint32_t(termsA[k]) * std::uint32_t(coefficientsA_[k]);
  std::uint32_t sumB = 0;
  for (int k = 0; k < 5; ++k) sumB += std::uint32_t(termsB[k]) * std::uint32_t(coefficientsB_[k]);
  const std::int32_t prediction = std::int32_t(sumA + std::uint32_t(std::int32_t(sumB) >> 1)) >> 10;
  const std::int32_t residue = difference(a, prediction);

  const std::int32_t sign = negatedSign(residue);
  for (int k = 0; k < 4; ++k) coefficientsA_[k] += negatedSign(termsA[k]) * sign;
  for (int k = 0; k < 5; ++k) coefficientsB_[k] += negatedSign(termsB[k]) * sign;

  a_[3] = a_[2];
  a_[2] = a_[1];
  a_[1] = a_[0];
  a_[0] = a;
  b_[3] = b_[2];
  b_[2] = b_[1];
  b_[1] = b_[0];
  b_[0] = b;
  previousValue_ = value;
  previousCross_ = cross;
  return residue;
}

}  // namespace varelune::ape
