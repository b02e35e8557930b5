#include "platform/ape/nnfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// This file is the encoder's hot path; it is built with -O3 -fwrapv so that
// 32-bit sums wrap as the format wants.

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

// The portable form, for orders that have no vector form here: each value's
// residue against the window of the last `order` inputs, then the
// coefficients learn from its sign.
void filterPortable(const NNFilter::Run &run, int count) {
  const int order = run.order;
  std::int16_t *c = run.coefficients;
  const std::int64_t rounding = std::int64_t(1) << (run.shift - 1);
  for (int i = 0; i < count; ++i) {
    const std::int16_t *h = run.history + i;
    const std::int16_t *g = run.adapt + i;
    std::uint32_t dot = 0;
    for (int j = 0; j < order; ++j) dot += std::uint32_t(std::int32_t(c[j]) * std::int32_t(h[j]));
    const auto prediction = std::int32_t((std::int64_t(std::int32_t(dot)) + rounding) >> run.shift);
    const auto residue = std::int32_t(std::uint32_t(run.values[i]) - std::uint32_t(prediction));
    run.values[i] = residue;
    const std::int32_t sign = negatedSign(residue);
    for (int j = 0; j < order - 8; ++j) c[j] = std::int16_t(c[j] + g[j] * sign);
    for (int j = 0; j < 8; ++j) {
      const int k = order - 8 + j;
      c[k] = std::int16_t(c[k] + g[k] * kRecentScale[j] * sign);
    }
  }
}

void filterPairPortable(const NNFilter::Run &first, const NNFilter::Run &second, int count) {
  filterPortable(first, count);
  filterPortable(second, count);
}

#if defined(__SSE2__)
// The same with SSE2 (every x86-64 has it), eight coefficients a vector.
// Short filters keep the coefficients in registers and a value's whole path
// from the dot product to the update in vector registers: that path is what
// each next value waits for. Long ones are bound by the work per value
// instead: there the update for the value before and the dot product share
// one pass over the coefficients.
template <int Order>
class Sse2Filter {
 public:
  static_assert(Order % 8 == 0 && Order >= 16);

  explicit Sse2Filter(const NNFilter::Run &run)
      : run_(run),
        shift_(_mm_cvtsi32_si128(run.shift - 1)),
        half_(_mm_set1_epi32(1 << (run.shift - 2))),
        recentScale_(load(kRecentScale)) {
    for (int k = 0; k < kVectors; ++k) c_[k] = load(run.coefficients + 8 * k);
  }
  ~Sse2Filter() {
    for (int k = 0; k < kVectors; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(run_.coefficients + 8 * k), c_[k]);
    }
  }
  Sse2Filter(const Sse2Filter &) = delete;
  Sse2Filter &operator=(const Sse2Filter &) = delete;

  void step(int i) {
    __m128i dot;
    if constexpr (kLong) {
      // The window of the value before (its update is still due), or any
      // window while there is none: its sign is 0.
      dot = learnAndDot(run_.adapt + i - (i > 0), run_.history + i);
    } else {
      dot = dotInEveryLane(run_.history + i);
    }
    // (dot + 2^(s-1)) >> s, as ((dot >> 1) + 2^(s-2)) >> (s-1) so that it
    // cannot overflow 32 bits.
    const __m128i prediction = _mm_sra_epi32(_mm_add_epi32(_mm_srai_epi32(dot, 1), half_), shift_);
    const __m128i residue = _mm_sub_epi32(_mm_set1_epi32(run_.values[i]), prediction);
    run_.values[i] = _mm_cvtsi128_si32(residue);
    // A positive residue subtracts the adapt steps, a negative one adds them.
    const __m128i zero = _mm_setzero_si128();
    const __m128i positive = _mm_cmpgt_epi32(residue, zero);
    const __m128i negative = _mm_cmpgt_epi32(zero, residue);
    if constexpr (kLong) {
      const __m128i sign = _mm_sub_epi32(positive, negative);  // -1 for a positive residue
      learnSign_ = _mm_packs_epi32(sign, sign);
    } else {
      const std::int16_t *g = run_.adapt + i;
      const auto learn = [&](int k, __m128i steps) {
        c_[k] = _mm_sub_epi16(_mm_add_epi16(c_[k], _mm_and_si128(steps, negative)),
                              _mm_and_si128(steps, positive));
      };
#pragma GCC unroll 64
      for (int k = 0; k < kVectors - 1; ++k) learn(k, load(g + 8 * k));
      learn(kVectors - 1, recent(g));
    }
  }

  // After the last of count values: its update, still due in a long filter.
  void finish(int count) {
    if constexpr (kLong) {
      if (count == 0) return;
      const std::int16_t *g = run_.adapt + count - 1;
      for (int k = 0; k < kVectors; ++k) c_[k] = learnOne(k, g);
    }
  }

 private:
  static constexpr int kVectors = Order / 8;

  static constexpr bool kLong = Order >= 64;

  static __m128i load(const std::int16_t *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  }
  // The newest eight adapt steps of a window, scaled back up.
  __m128i recent(const std::int16_t *g) const {
    return _mm_mullo_epi16(load(g + Order - 8), recentScale_);
  }
  // Coefficient vector k after the update with the adapt window g.
  __m128i learnOne(int k, const std::int16_t *g) const {
    const __m128i steps = k == kVectors - 1 ? recent(g) : load(g + 8 * k);
    return _mm_add_epi16(c_[k], _mm_mullo_epi16(steps, learnSign_));
  }

  // A long filter's pass: the coefficients updated with the value before's
  // sign and adapt window g, then their dot product with the window h.
  __m128i learnAndDot(const std::int16_t *g, const std::int16_t *h) {
    __m128i sums[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                       _mm_setzero_si128()};
#pragma GCC unroll 64
    for (int k = 0; k < kVectors; ++k) {
      c_[k] = learnOne(k, g);
      sums[k % 4] = _mm_add_epi32(sums[k % 4], _mm_madd_epi16(c_[k], load(h + 8 * k)));
    }
    return inEveryLane(
        _mm_add_epi32(_mm_add_epi32(sums[0], sums[1]), _mm_add_epi32(sums[2], sums[3])));
  }

  static __m128i inEveryLane(__m128i sum) {
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
  }

  // The 32-bit products' sum, wrapping as the format's does: four sums side
  // by side for a short chain of adds, unrolled whole.
  __m128i dotInEveryLane(const std::int16_t *h) const {
    const auto product = [&](int k) { return _mm_madd_epi16(c_[k], load(h + 8 * k)); };
    __m128i sum;
    if constexpr (kVectors < 4) {
      sum = product(0);
      for (int k = 1; k < kVectors; ++k) sum = _mm_add_epi32(sum, product(k));
    } else {
      static_assert(kVectors % 4 == 0);
      __m128i s0 = product(0), s1 = product(1), s2 = product(2), s3 = product(3);
#pragma GCC unroll 64
      for (int k = 4; k < kVectors; k += 4) {
        s0 = _mm_add_epi32(s0, product(k));
        s1 = _mm_add_epi32(s1, product(k + 1));
        s2 = _mm_add_epi32(s2, product(k + 2));
        s3 = _mm_add_epi32(s3, product(k + 3));
      }
      sum = _mm_add_epi32(_mm_add_epi32(s0, s1), _mm_add_epi32(s2, s3));
    }
    return inEveryLane(sum);
  }

  const NNFilter::Run &run_;
  const __m128i shift_;
  const __m128i half_;
  const __m128i recentScale_;
  __m128i learnSign_ = _mm_setzero_si128();  // a long filter's due update
  __m128i c_[kVectors];
};

template <int Order>
void filterSse2(const NNFilter::Run &run, int count) {
  Sse2Filter<Order> filter(run);
  for (int i = 0; i < count; ++i) filter.step(i);
  filter.finish(count);
}

// Two streams' filters in one loop: the processor works on one while the
// other waits.
template <int Order>
void filterPairSse2(const NNFilter::Run &first, const NNFilter::Run &second, int count) {
  Sse2Filter<Order> a(first);
  Sse2Filter<Order> b(second);
  for (int i = 0; i < count; ++i) {
    a.step(i);
    b.step(i);
  }
  a.finish(count);
  b.finish(count);
}
#endif

struct Kernels {
  void (*single)(const NNFilter::Run &, int);
  void (*pair)(const NNFilter::Run &, const NNFilter::Run &, int);
};

Kernels kernelsFor(int order) {
#if defined(__SSE2__)
  switch (order) {
    case 16:
      return {&filterSse2<16>, &filterPairSse2<16>};
    case 32:
      return {&filterSse2<32>, &filterPairSse2<32>};
    case 64:
      return {&filterSse2<64>, &filterPairSse2<64>};
    case 256:
      return {&filterSse2<256>, &filterPairSse2<256>};
  }
#endif
  return {&filterPortable, &filterPairPortable};
}

std::int16_t saturate16(std::int32_t value) {
  return std::int16_t(std::clamp<std::int32_t>(value, -32768, 32767));
}

}  // namespace

NNFilter::NNFilter(int order, int shift)
    : order_(order),
      shift_(shift),
      kernel_(kernelsFor(order).single),
      pairKernel_(kernelsFor(order).pair),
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
  kernel_(prepare(values, count), count);
  keepLastWindow(count);
}

void NNFilter::compressPair(NNFilter &first, std::int32_t *firstValues, NNFilter &second,
                            std::int32_t *secondValues, int count) {
  if (first.order_ != second.order_) {
    first.compress(firstValues, count);
    second.compress(secondValues, count);
    return;
  }
  first.pairKernel_(first.prepare(firstValues, count), second.prepare(secondValues, count), count);
  first.keepLastWindow(count);
  second.keepLastWindow(count);
}

// The inputs' saturated values and adapt steps depend on the inputs alone,
// so they are made ahead of the filtering.
NNFilter::Run NNFilter::prepare(std::int32_t *values, int count) {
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
  return {order_, shift_, coefficients_.data(), history_.data(), adapt_.data(), values};
}

void NNFilter::keepLastWindow(int count) {
  std::memmove(history_.data(), history_.data() + count,
               std::size_t(order_) * sizeof(std::int16_t));
  std::memmove(adapt_.data(), adapt_.data() + count, std::size_t(order_) * sizeof(std::int16_t));
}

}  // namespace varelune::ape
