// The two stereo streams' prediction stages side by side (StagePredictor::
// compressPair). This file is on the encoder's hot path.
#include <algorithm>

#include "platform/ape/predictor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varelune::ape {

#if defined(__SSE2__)
namespace {

// The streams go in the 32-bit lanes 0 and 2 of SSE2 registers, where
// _mm_mul_epu32 multiplies: the low 32 bits of a product are the same signed
// or unsigned, and only they count. Lanes 1 and 3 are don't-cares. Each
// stream's step waits only for its own step before, so the pair costs
// about what one stream costs alone.

__m128i lanes(std::uint32_t first, std::uint32_t second) {
  return _mm_unpacklo_epi64(_mm_cvtsi32_si128(std::int32_t(first)),
                            _mm_cvtsi32_si128(std::int32_t(second)));
}

void split(__m128i v, std::uint32_t &first, std::uint32_t &second) {
  first = std::uint32_t(_mm_cvtsi128_si32(v));
  second = std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 2))));
}

void split(__m128i v, std::int32_t &first, std::int32_t &second) {
  std::uint32_t a, b;
  split(v, a, b);
  first = std::int32_t(a);
  second = std::int32_t(b);
}

// -1 for a positive lane, +1 for a negative one, 0 for zero.
__m128i negatedSigns(__m128i v) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_sub_epi32(_mm_cmpgt_epi32(v, zero), _mm_cmpgt_epi32(zero, v));
}

__m128i mul(__m128i a, __m128i b) {
  return _mm_mul_epu32(a, b);
}

__m128i add(__m128i a, __m128i b) {
  return _mm_add_epi32(a, b);
}

std::uint32_t scaledFirstOrder(std::int32_t value, std::int32_t previous) {
  return std::uint32_t(value) - std::uint32_t((31 * std::int64_t(previous)) >> 5);
}

}  // namespace

// Everything that follows from the inputs alone, made for a span of values
// ahead of the loop that waits for each residue: a(t) and its differences
// da(t) with their negated signs, the same of b(t), and the sums q(t) (see
// PairCoefficients). Index kPast + t is value t's; the entries before are
// the span before's.
struct StagePredictor::PairTerms {
  static constexpr int kPast = 4;
  static constexpr int kSpan = 256;
  static constexpr int kSize = kPast + kSpan;

  __m128i a[kSize], da[kSize], signA[kSize], signDa[kSize];
  __m128i b[kSize], db[kSize], signB[kSize], signDb[kSize];
  __m128i qa[kSize], qb[kSize];

  // From the two predictors' own terms (the past of both streams). The
  // older entries only meet a zero s(t-1).
  void loadPast(const StagePredictor &first, const StagePredictor &second) {
    for (int i = 0; i < kPast; ++i) {
      a[i] = da[i] = signA[i] = signDa[i] = b[i] = db[i] = signB[i] = signDb[i] =
          _mm_setzero_si128();
    }
    // termsA_ is a(t-1), da(t-1), da(t-2), da(t-3); pastB_ likewise for b.
    a[kPast - 1] = lanes(first.termsA_[0], second.termsA_[0]);
    b[kPast - 1] = lanes(first.pastB_[0], second.pastB_[0]);
    for (int k = 1; k < 4; ++k) {
      da[kPast - k] = lanes(first.termsA_[k], second.termsA_[k]);
      db[kPast - k] = lanes(first.pastB_[k], second.pastB_[k]);
    }
    for (int i = kPast - 3; i < kPast; ++i) {
      signDa[i] = negatedSigns(da[i]);
      signDb[i] = negatedSigns(db[i]);
    }
    signA[kPast - 1] = negatedSigns(a[kPast - 1]);
    signB[kPast - 1] = negatedSigns(b[kPast - 1]);
  }

  void storePast(StagePredictor &first, StagePredictor &second, int count) const {
    const int last = kPast + count - 1;
    split(a[last], first.termsA_[0], second.termsA_[0]);
    split(b[last], first.pastB_[0], second.pastB_[0]);
    for (int k = 1; k < 4; ++k) {
      split(da[last + 1 - k], first.termsA_[k], second.termsA_[k]);
      split(db[last + 1 - k], first.pastB_[k], second.pastB_[k]);
    }
  }

  void prepare(StagePredictor &first, const StagePredictor::Run &firstRun, StagePredictor &second,
               const StagePredictor::Run &secondRun, int count) {
    for (int t = 0; t < count; ++t) {
      const int i = kPast + t;
      a[i] = lanes(scaledFirstOrder(firstRun.values[t], first.previousValue_),
                   scaledFirstOrder(secondRun.values[t], second.previousValue_));
      b[i] = lanes(scaledFirstOrder(firstRun.cross[t], first.previousCross_),
                   scaledFirstOrder(secondRun.cross[t], second.previousCross_));
      first.previousValue_ = firstRun.values[t];
      second.previousValue_ = secondRun.values[t];
      first.previousCross_ = firstRun.cross[t];
      second.previousCross_ = secondRun.cross[t];
      da[i] = _mm_sub_epi32(a[i], a[i - 1]);
      db[i] = _mm_sub_epi32(b[i], b[i - 1]);
      signA[i] = negatedSigns(a[i]);
      signDa[i] = negatedSigns(da[i]);
      signB[i] = negatedSigns(b[i]);
      signDb[i] = negatedSigns(db[i]);
      qa[i] = add(add(mul(signA[i - 2], a[i - 1]), mul(signDa[i - 2], da[i - 1])),
                  add(mul(signDa[i - 3], da[i - 2]), mul(signDa[i - 4], da[i - 3])));
      qb[i] = add(add(add(mul(signB[i - 1], b[i]), mul(signDb[i - 1], db[i])),
                      add(mul(signDb[i - 2], db[i - 1]), mul(signDb[i - 3], db[i - 2]))),
                  mul(signDb[i - 4], db[i - 3]));
    }
  }

  // The span's last entries become the next span's past.
  void keepPast(int count) {
    for (int k = 0; k < kPast; ++k) {
      const int from = count + k;
      a[k] = a[from], da[k] = da[from], signA[k] = signA[from], signDa[k] = signDa[from];
      b[k] = b[from], db[k] = db[from], signB[k] = signB[from], signDb[k] = signDb[from];
    }
  }
};

// The coefficients of both streams and the loop that waits for each
// residue. At step t the terms are A(t) = [a(t-1), da(t-1), da(t-2),
// da(t-3)] and B(t) = [b(t), db(t), db(t-1), db(t-2), db(t-3)]; the
// prediction comes from c(t).A(t) (and B), then c(t+1) = c(t) + s(t)
// sign(A(t)) with s(t) the residue's negated sign. Written as
// c(t-1).A(t) + s(t-1) q(t) with q(t) = sign(A(t-1)).A(t) made ahead, a
// residue waits for the one before through one multiplication only, and
// the coefficients follow a step behind. The sums wrap at 32 bits either way.
struct StagePredictor::PairCoefficients {
  __m128i a0, a1, a2, a3, b0, b1, b2, b3, b4;
  __m128i sign = _mm_setzero_si128();  // s(t-1); 0 before a call's first step

  void run(const PairTerms &w, Run first, Run second, int count) {
    for (int t = 0; t < count; ++t) {
      const int i = PairTerms::kPast + t;
      const __m128i sumA = add(add(add(mul(a0, w.a[i - 1]), mul(a1, w.da[i - 1])),
                                   add(mul(a2, w.da[i - 2]), mul(a3, w.da[i - 3]))),
                               mul(sign, w.qa[i]));
      const __m128i sumB = add(add(add(mul(b0, w.b[i]), mul(b1, w.db[i])),
                                   add(mul(b2, w.db[i - 1]), mul(b3, w.db[i - 2]))),
                               add(mul(b4, w.db[i - 3]), mul(sign, w.qb[i])));
      const __m128i prediction = _mm_srai_epi32(add(sumA, _mm_srai_epi32(sumB, 1)), 10);
      const __m128i residue = _mm_sub_epi32(w.a[i], prediction);
      std::uint32_t r0, r1;
      split(residue, r0, r1);
      first.residues[t] = std::int32_t(r0);
      second.residues[t] = std::int32_t(r1);
      learn(w, i - 1);
      sign = negatedSigns(residue);
    }
  }

  // c(j + 1) from c(j) and s(j), j being the step at entry i.
  void learn(const PairTerms &w, int i) {
    a0 = add(a0, mul(sign, w.signA[i - 1]));
    a1 = add(a1, mul(sign, w.signDa[i - 1]));
    a2 = add(a2, mul(sign, w.signDa[i - 2]));
    a3 = add(a3, mul(sign, w.signDa[i - 3]));
    b0 = add(b0, mul(sign, w.signB[i]));
    b1 = add(b1, mul(sign, w.signDb[i]));
    b2 = add(b2, mul(sign, w.signDb[i - 1]));
    b3 = add(b3, mul(sign, w.signDb[i - 2]));
    b4 = add(b4, mul(sign, w.signDb[i - 3]));
  }
};

#else
struct StagePredictor::PairTerms {};
#endif

StagePredictor::StagePredictor() {
  reset();
}
StagePredictor::~StagePredictor() = default;
StagePredictor::StagePredictor(StagePredictor &&) noexcept = default;
StagePredictor &StagePredictor::operator=(StagePredictor &&) noexcept = default;

void StagePredictor::compressPair(StagePredictor &first, const Run &firstRun,
                                  StagePredictor &second, const Run &secondRun, int count) {
#if defined(__SSE2__)
  if (firstRun.cross != nullptr && secondRun.cross != nullptr && count > 0) {
    if (!first.pairTerms_) first.pairTerms_ = std::make_unique<PairTerms>();
    PairTerms &w = *first.pairTerms_;
    w.loadPast(first, second);
    const auto coefficients = [](const std::int32_t *one, const std::int32_t *other, int k) {
      return lanes(std::uint32_t(one[k]), std::uint32_t(other[k]));
    };
    const std::int32_t *fa = first.coefficientsA_, *sa = second.coefficientsA_;
    const std::int32_t *fb = first.coefficientsB_, *sb = second.coefficientsB_;
    PairCoefficients c{coefficients(fa, sa, 0), coefficients(fa, sa, 1), coefficients(fa, sa, 2),
                       coefficients(fa, sa, 3), coefficients(fb, sb, 0), coefficients(fb, sb, 1),
                       coefficients(fb, sb, 2), coefficients(fb, sb, 3), coefficients(fb, sb, 4)};
    for (int done = 0; done < count; done += PairTerms::kSpan) {
      const int span = std::min(count - done, PairTerms::kSpan);
      const Run one{firstRun.values + done, firstRun.cross + done, firstRun.residues + done};
      const Run other{secondRun.values + done, secondRun.cross + done, secondRun.residues + done};
      w.prepare(first, one, second, other, span);
      c.run(w, one, other, span);
      if (done + span == count) {
        c.learn(w, PairTerms::kPast + span - 1);  // the coefficients whole again
        w.storePast(first, second, span);
      }
      w.keepPast(span);
    }
    split(c.a0, first.coefficientsA_[0], second.coefficientsA_[0]);
    split(c.a1, first.coefficientsA_[1], second.coefficientsA_[1]);
    split(c.a2, first.coefficientsA_[2], second.coefficientsA_[2]);
    split(c.a3, first.coefficientsA_[3], second.coefficientsA_[3]);
    split(c.b0, first.coefficientsB_[0], second.coefficientsB_[0]);
    split(c.b1, first.coefficientsB_[1], second.coefficientsB_[1]);
    split(c.b2, first.coefficientsB_[2], second.coefficientsB_[2]);
    split(c.b3, first.coefficientsB_[3], second.coefficientsB_[3]);
    split(c.b4, first.coefficientsB_[4], second.coefficientsB_[4]);
    return;
  }
#endif
  first.compress(firstRun.values, firstRun.cross, firstRun.residues, count);
  second.compress(secondRun.values, secondRun.cross, secondRun.residues, count);
}

}  // namespace varelune::ape
