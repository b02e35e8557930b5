/*
 * Runs one stage of adaptive prediction over a block of values, turning each value into a residue
 * and adapting as it goes. Each value first loses 31/32 of the value before it. That result is
 * predicted from itself and three recent differences. When a cross stream is given, the prediction
 * also uses that stream's current scaled value and its differences. Coefficients change by one per
 * value, on the signs of term and residue. State carries over between compress calls until reset,
 * so a stream's blocks must be fed in order.
 */
#include "platform/ape/predictor.h"

namespace varelune::ape {
namespace {

// -1 for a positive value, +1 for a negative one, 0 for zero.
inline std::int32_t negatedSign(std::uint32_t v) {
  // The unsigned value is read as signed, so wrapped sums keep their sign.
  return (std::int32_t(v) < 0) - (std::int32_t(v) > 0);
}

inline std::uint32_t scaledFirstOrder(std::int32_t value, std::int32_t previous) {
  // Returns value minus floor(31*previous/32), in unsigned arithmetic so it wraps instead of
  // overflowing. Value 100 after 64 gives 100 - 62 = 38; after -1 the floor is -1, giving value +
  // 1.
  return std::uint32_t(value) - std::uint32_t((31 * std::int64_t(previous)) >> 5);
}

}  // namespace

void StagePredictor::reset() {
  previousValue_ = 0;
  previousCross_ = 0;
  // The A coefficients start from fixed values, the B coefficients from zero, and every term and
  // past value from zero.
  for (int k = 0; k < 4; ++k) termsA_[k] = pastB_[k] = 0;
  coefficientsA_[0] = 360;
  coefficientsA_[1] = 317;
  coefficientsA_[2] = -109;
  coefficientsA_[3] = 98;
  for (auto &c : coefficientsB_) c = 0;
}

void StagePredictor::compress(const std::int32_t *values, const std::int32_t *cross,
                              std::int32_t *residues, int count) {
  // Without a cross stream the B terms are left out, and their saved state passes through
  // unchanged.
  if (cross != nullptr) {
    run<true>(values, cross, residues, count);
  } else {
    run<false>(values, cross, residues, count);
  }
}

// The state lives in locals, so that the loop keeps it in registers; each
// term's sign is computed once, when the term is made, and moves with it.
template <bool HasCross>
void StagePredictor::run(const std::int32_t *values, const std::int32_t *cross,
                         std::int32_t *residues, int count) {
  std::int32_t previousValue = previousValue_;
  std::int32_t previousCross = previousCross_;
  std::uint32_t ta[4], tb[4];
  std::int32_t sa[4], sb[4], ca[4], cb[5];
  for (int k = 0; k < 4; ++k) {
    ta[k] = termsA_[k];
    sa[k] = negatedSign(ta[k]);
    tb[k] = pastB_[k];
    sb[k] = negatedSign(tb[k]);
    ca[k] = coefficientsA_[k];
  }
  for (int k = 0; k < 5; ++k) cb[k] = coefficientsB_[k];

  for (int t = 0; t < count; ++t) {
    const std::uint32_t a = scaledFirstOrder(values[t], previousValue);
    previousValue = values[t];
    const std::uint32_t sumA = ta[0] * std::uint32_t(ca[0]) + ta[1] * std::uint32_t(ca[1]) +
                               ta[2] * std::uint32_t(ca[2]) + ta[3] * std::uint32_t(ca[3]);
    std::uint32_t sumB = 0;
    std::uint32_t b = 0, db = 0;
    std::int32_t signB = 0, signDb = 0;
    if constexpr (HasCross) {
      b = scaledFirstOrder(cross[t], previousCross);
      previousCross = cross[t];
      db = b - tb[0];
      signB = negatedSign(b);
      signDb = negatedSign(db);
      sumB = b * std::uint32_t(cb[0]) + db * std::uint32_t(cb[1]) + tb[1] * std::uint32_t(cb[2]) +
             tb[2] * std::uint32_t(cb[3]) + tb[3] * std::uint32_t(cb[4]);
    }
    // The total is arithmetic-shifted by 10 and B's share by one more, so A coefficients count in
    // 1/1024 and B coefficients in 1/2048 of their terms; an A sum of 5120 predicts 5.
    const std::int32_t prediction =
        std::int32_t(sumA + std::uint32_t(std::int32_t(sumB) >> 1)) >> 10;
    const std::uint32_t residue = a - std::uint32_t(prediction);
    residues[t] = std::int32_t(residue);

    const std::int32_t sign = negatedSign(residue);
    // negatedSign gives -1 for a positive value, so a coefficient rises by one when its term and
    // the residue share a sign and falls when they differ. The term signs used are those from
    // before this value's shift.
    for (int k = 0; k < 4; ++k) ca[k] += sa[k] * sign;
    if constexpr (HasCross) {
      cb[0] += signB * sign;
      cb[1] += signDb * sign;
      for (int k = 1; k < 4; ++k) cb[k + 1] += sb[k] * sign;
      // tb[0] keeps the scaled cross value, and tb[1] to tb[3] keep its last three differences.
      tb[3] = tb[2], sb[3] = sb[2];
      tb[2] = tb[1], sb[2] = sb[1];
      tb[1] = db, sb[1] = signDb;
      tb[0] = b, sb[0] = signB;
    }
    ta[3] = ta[2], sa[3] = sa[2];
    ta[2] = ta[1], sa[2] = sa[1];
    // ta[1] must be set before ta[0] is overwritten, because it is a's difference from the
    // previous a.
    ta[1] = a - ta[0], sa[1] = negatedSign(ta[1]);
    ta[0] = a, sa[0] = negatedSign(a);
  }

  // The locals are written back so that the next compress call continues the same stream.
  previousValue_ = previousValue;
  previousCross_ = previousCross;
  for (int k = 0; k < 4; ++k) {
    termsA_[k] = ta[k];
    pastB_[k] = tb[k];
    coefficientsA_[k] = ca[k];
  }
  for (int k = 0; k < 5; ++k) coefficientsB_[k] = cb[k];
}

}  // namespace varelune::ape
