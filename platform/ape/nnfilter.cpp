#include "platform/ape/nnfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// This file is the encoder's hot path; it is built with -O3 -fwrapv so that
// the 16-bit loops vectorise and 32-bit sums wrap as the format wants.

namespace varelune::ape {
namespace {

// A value's adapt step is 8, 16 or 32 against the sign of the value, and is
// halved when it is 2, 3 and 9 values old. The arrays hold it in units of
// its final eighth; the newest 8 entries of a window are scaled back up.
constexpr std::int16_t kRecentScale[8] = {2, 2, 2, 2, 2, 2, 4, 8};

// -1 for a positive value, +1 for a negative one, 0 for zero.
inline std::int32_t negatedSign(std::int32_t v) {
  return (v < 0) - (v > 0);
}

// Filters values against a window of `order` past inputs and their adapt
// steps: each value's residue, then the coefficients learn from its sign.
// The portable form, for orders that have no vector form here.
void filterValuesPortable(int order, std::int16_t *__restrict c,
                          const std::int16_t *__restrict history,
                          const std::int16_t *__restrict adapt, std::int32_t *__restrict values,
                          int count, int shift) {
  const std::int64_t rounding = std::int64_t(1) << (shift - 1);
  for (int i = 0; i < count; ++i) {
    const std::int16_t *h = history + i;
    const std::int16_t *g = adapt + i;
    std::uint32_t dot = 0;
    for (int j = 0; j < order; ++j) dot += std::uint32_t(std::int32_t(c[j]) * std::int32_t(h[j]));
    const auto prediction = std::int32_t((std::int64_t(std::int32_t(dot)) + rounding) >> shift);
    const auto residue = std::int32_t(std::uint32_t(values[i]) - std::uint32_t(prediction));
    values[i] = residue;
    const std::int32_t sign = negatedSign(residue);
    for (int j = 0; j < order - 8; ++j) c[j] = std::int16_t(c[j] + g[j] * sign);
    for (int j = 0; j < 8; ++j) {
      const int k = order - 8 + j;
      c[k] = std::int16_t(c[k] + g[k] * kRecentScale[j] * sign);
    }
  }
}

#if defined(__SSE2__)
// The same with SSE2 (every x86-64 has it), eight coefficients a vector:
// the coefficients stay in registers, the 32-bit products and their sums
// wrap as the format's do.
template <int Order>
void filterValuesSse2(int, std::int16_t *coefficients, const std::int16_t *history,
                      const std::int16_t *adapt, std::int32_t *values, int count, int shift) {
  static_assert(Order % 8 == 0 && Order >= 16);
  constexpr int kVectors = Order / 8;
  constexpr int kSums = kVectors < 4 ? kVectors : 4;  // independent sums: a shorter chain
  const auto load = [](const std::int16_t *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  };
  __m128i c[kVectors];
  for (int k = 0; k < kVectors; ++k) c[k] = load(coefficients + 8 * k);
  const __m128i recentScale = load(kRecentScale);
  const std::int64_t rounding = std::int64_t(1) << (shift - 1);
  for (int i = 0; i < count; ++i) {
    const std::int16_t *h = history + i;
    const std::int16_t *g = adapt + i;
    __m128i sums[kSums];
    for (int k = 0; k < kSums; ++k) sums[k] = _mm_madd_epi16(c[k], load(h + 8 * k));
    for (int k = kSums; k < kVectors; ++k) {
      sums[k % kSums] = _mm_add_epi32(sums[k % kSums], _mm_madd_epi16(c[k], load(h + 8 * k)));
    }
    __m128i sum = sums[0];
    for (int k = 1; k < kSums; ++k) sum = _mm_add_epi32(sum, sums[k]);
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    const std::int32_t dot = _mm_cvtsi128_si32(sum);
    const auto prediction = std::int32_t((std::int64_t(dot) + rounding) >> shift);
    const auto residue = std::int32_t(std::uint32_t(values[i]) - std::uint32_t(prediction));
    values[i] = residue;
    const __m128i sign = _mm_set1_epi16(std::int16_t(negatedSign(residue)));
    for (int k = 0; k < kVectors - 1; ++k) {
      c[k] = _mm_add_epi16(c[k], _mm_mullo_epi16(load(g + 8 * k), sign));
    }
    const __m128i recent = _mm_mullo_epi16(load(g + Order - 8), recentScale);
    c[kVectors - 1] = _mm_add_epi16(c[kVectors - 1], _mm_mullo_epi16(recent, sign));
  }
  for (int k = 0; k < kVectors; ++k) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(coefficients + 8 * k), c[k]);
  }
}
#endif

auto kernelFor(int order) {
#if defined(__SSE2__)
  switch (order) {
    case 16:
      return &filterValuesSse2<16>;
    case 32:
      return &filterValuesSse2<32>;
    case 64:
      return &filterValuesSse2<64>;
    case 256:
      return &filterValuesSse2<256>;
  }
#endif
  return &filterValuesPortable;
}

std::int16_t saturate16(std::int32_t value) {
  return std::int16_t(std::clamp<std::int32_t>(value, -32768, 32767));
}

}  // namespace

NNFilter::NNFilter(int order, int shift)
    : order_(order),
      shift_(shift),
      kernel_(kernelFor(order)),
      coefficients_(order),
      history_(order),
      adapt_(order) {
  reset();
}

void NNFilter::reset() {
  std::fill(coefficients_.begin(), coefficients_.end(), 0);
  std::fill(history_.begin(), history_.end(), 0);
  std::fill(adapt_.begin(), adapt_.end(), 0);
  average_ = 0;
}

void NNFilter::compress(std::int32_t *values, int count) {
  appendInputs(values, count);
  kernel_(order_, coefficients_.data(), history_.data(), adapt_.data(), values, count, shift_);
  keepLastWindow(count);
}

// The inputs' saturated values and adapt steps depend on the inputs alone,
// so they are made ahead of the filtering.
void NNFilter::appendInputs(const std::int32_t *values, int count) {
  const std::size_t needed = std::size_t(order_ + count);
  if (history_.size() < needed) {
    history_.resize(needed);
    adapt_.resize(needed);
  }
  std::int16_t *history = history_.data() + order_;
  std::int16_t *adapt = adapt_.data() + order_;
  std::int32_t average = average_;
  for (int i = 0; i < count; ++i) {
    const std::int32_t input = values[i];
    const std::int64_t magnitude = std::llabs(std::int64_t(input));
    const std::int64_t wide = average;
    const int steps = int(magnitude > wide * 4 / 3) + int(magnitude > wide * 3);
    adapt[i] = std::int16_t(negatedSign(input) * (1 << steps));
    average = std::int32_t(wide + (magnitude - wide) / 16);
    history[i] = saturate16(input);
  }
  average_ = average;
}

void NNFilter::keepLastWindow(int count) {
  std::memmove(history_.data(), history_.data() + count,
               std::size_t(order_) * sizeof(std::int16_t));
  std::memmove(adapt_.data(), adapt_.data() + count, std::size_t(order_) * sizeof(std::int16_t));
}

}  // namespace varelune::ape
