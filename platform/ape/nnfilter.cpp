#include "platform/ape/nnfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// This file is the encoder's hot path; it is built with -O3 -fwrapv so that
// the 16-bit loops vectorise and 32-bit sums wrap as the format wants.

namespace varelune::ape {
namespace {

std::int32_t dotProduct(const std::int16_t *__restrict coefficients,
                        const std::int16_t *__restrict history, int order) {
  std::int32_t dot = 0;
  for (int j = 0; j < order; ++j) dot += std::int32_t(coefficients[j]) * std::int32_t(history[j]);
  return dot;
}

// Subtract the adapt values for a positive residue, add them for a negative.
void adaptCoefficients(std::int16_t *__restrict coefficients, const std::int16_t *__restrict adapt,
                       int order, std::int32_t residue) {
  if (residue > 0) {
    for (int j = 0; j < order; ++j) coefficients[j] = std::int16_t(coefficients[j] - adapt[j]);
  } else if (residue < 0) {
    for (int j = 0; j < order; ++j) coefficients[j] = std::int16_t(coefficients[j] + adapt[j]);
  }
}

std::int16_t saturate16(std::int32_t value) {
  return std::int16_t(std::clamp<std::int32_t>(value, -32768, 32767));
}

}  // namespace

NNFilter::NNFilter(int order, int shift)
    : order_(order),
      shift_(shift),
      coefficients_(order),
      history_(order + kWindowSteps),
      adapt_(order + kWindowSteps) {
  reset();
}

void NNFilter::reset() {
  std::fill(coefficients_.begin(), coefficients_.end(), 0);
  std::fill(history_.begin(), history_.end(), 0);
  std::fill(adapt_.begin(), adapt_.end(), 0);
  position_ = order_;
  average_ = 0;
}

void NNFilter::compress(std::int32_t *values, int count) {
  const std::int64_t rounding = std::int64_t(1) << (shift_ - 1);
  std::int16_t *coefficients = coefficients_.data();
  for (int i = 0; i < count; ++i) {
    const std::int32_t input = values[i];
    std::int16_t *window = history_.data() + position_ - order_;
    std::int16_t *adaptWindow = adapt_.data() + position_ - order_;
    const std::int32_t dot = dotProduct(coefficients, window, order_);
    const auto prediction = std::int32_t((std::int64_t(dot) + rounding) >> shift_);
    const std::int32_t residue = std::int32_t(std::uint32_t(input) - std::uint32_t(prediction));
    adaptCoefficients(coefficients, adaptWindow, order_, residue);
    values[i] = residue;

    const std::int64_t magnitude = std::llabs(std::int64_t(input));
    std::int16_t adaptValue = 0;
    if (magnitude != 0) {
      const std::int64_t average = average_;
      const std::int16_t size = magnitude > average * 3 ? 32 : magnitude > average * 4 / 3 ? 16 : 8;
      adaptValue = input > 0 ? std::int16_t(-size) : size;
    }
    average_ = std::int32_t(average_ + (magnitude - average_) / 16);

    history_[position_] = saturate16(input);
    adapt_[position_] = adaptValue;
    adapt_[position_ - 1] >>= 1;
    adapt_[position_ - 2] >>= 1;
    adapt_[position_ - 8] >>= 1;
    ++position_;
    if (position_ == int(history_.size())) {
      std::memmove(history_.data(), history_.data() + position_ - order_,
                   order_ * sizeof(std::int16_t));
      std::memmove(adapt_.data(), adapt_.data() + position_ - order_,
                   order_ * sizeof(std::int16_t));
      position_ = order_;
    }
  }
}

}  // namespace varelune::ape
