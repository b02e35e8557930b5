/*
 * Turns 8-bit unsigned or 16-bit little-endian PCM into a Shorten bit stream through one
 * BitWriter. begin writes the stream header and an embedded WAV header as a verbatim block. Each
 * encodeBlock call then splits interleaved frames into channels and codes each one on its own.
 * Each channel keeps its last eight values as history, so the fixed and LPC predictors can look
 * back across block boundaries. For every channel block, the fixed and LPC candidates are each
 * priced in bits by chooseRice, and only the cheapest is written. finish writes the quit command
 * and pads the stream to a byte.
 */
#include "plugins/shortn32/shortenencoder.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace varelune::plugins {

namespace {

// Command codes and field widths of the stream format.
constexpr uint32_t kFnQuit = 4;
constexpr uint32_t kFnBlockSize = 5;
constexpr uint32_t kFnQlpc = 7;
constexpr uint32_t kFnZero = 8;
constexpr uint32_t kFnVerbatim = 9;
constexpr int kFnSize = 2;
constexpr int kEnergySize = 3;
constexpr int kLpcOrderSize = 2;
constexpr int kLpcQuant = 5;  // coefficients have 5 fraction bits
constexpr int kVerbatimLengthSize = 5;
constexpr int kVerbatimByteSize = 8;
constexpr uint32_t kTypeU8 = 2;
constexpr uint32_t kTypeS16LowHigh = 5;
constexpr int kVersion = 2;
constexpr int kMaxRice = 28;
constexpr int32_t kMaxCoefficient = 2047;  // keeps the decoder's 32-bit sums from overflowing

// Cost of uvar: the quotient's zeros, the terminating one and k low bits; value 9 with k 2 costs 2
// + 1 + 2 = 5.
uint64_t uvarBits(uint32_t value, int k) {
  return (value >> k) + 1 + static_cast<uint64_t>(k);
}

struct Coding {
  uint32_t command = 0;
  int k = 0;
  std::vector<int32_t> coefficients;  // QLPC only
  std::vector<int32_t> residuals;
  // Starts at the maximum so any priced candidate beats an unpriced one.
  uint64_t bits = UINT64_MAX;
};

// The Rice parameter with the fewest bits for these residuals; sets k and bits.
void chooseRice(Coding &coding, uint64_t overheadBits) {
  std::vector<uint32_t> folded(coding.residuals.size());
  uint64_t sum = 0;
  for (size_t i = 0; i < folded.size(); ++i) {
    folded[i] = foldSigned(coding.residuals[i]);
    sum += folded[i];
  }
  // The guess comes from the mean folded residual: a mean of 40 has bit width 6, giving guess 4,
  // so k runs from 2 to 6.
  const uint64_t mean = folded.empty() ? 0 : sum / folded.size();
  const int guess = mean > 1 ? static_cast<int>(std::bit_width(mean)) - 2 : 0;
  coding.bits = UINT64_MAX;
  for (int k = std::max(0, guess - 2); k <= std::min(kMaxRice, guess + 2); ++k) {
    // svar writes with k + 1 low bits, so each residual costs k + 2 fixed bits plus u >> (k + 1)
    // zeros; the k field itself is priced too.
    uint64_t bits = overheadBits + uvarBits(static_cast<uint32_t>(k), kEnergySize) +
                    folded.size() * static_cast<uint64_t>(k + 2);
    for (uint32_t u : folded) bits += u >> (k + 1);
    if (bits < coding.bits) {
      coding.bits = bits;
      coding.k = k;
    }
  }
}

// Fixed polynomial predictors of order 0 to 3 over `values` (history first).
Coding fixedPredictor(uint32_t order, const std::vector<int32_t> &values, size_t start,
                      int32_t offset) {
  Coding coding;
  coding.command = order;
  // Indexing starts after the history, so values[i - 3] is always valid for order 3.
  for (size_t i = start; i < values.size(); ++i) {
    // Order 0 predicts the offset itself; an 8-bit sample of 130 with offset 128 leaves residual
    // 2.
    int64_t prediction = offset;
    switch (order) {
      case 1:
        prediction = values[i - 1];
        break;
      case 2:
        prediction = 2 * int64_t{values[i - 1]} - values[i - 2];
        break;
      case 3:
        prediction = 3 * int64_t{values[i - 1]} - 3 * int64_t{values[i - 2]} + values[i - 3];
        break;
      default:
        break;
    }
    coding.residuals.push_back(static_cast<int32_t>(values[i] - prediction));
  }
  chooseRice(coding, uvarBits(order, kFnSize));
  return coding;
}

// LPC coefficients of every order up to maxOrder (Levinson-Durbin);
// result[p - 1] holds the p coefficients of order p.
std::vector<std::vector<double>> lpcCoefficients(const std::vector<int32_t> &y, size_t start,
                                                 int maxOrder) {
  // Each lag pairs current samples with values up to maxOrder back, which may reach into the
  // history.
  std::vector<double> r(maxOrder + 1, 0.0);
  for (int lag = 0; lag <= maxOrder; ++lag)
    for (size_t i = start + lag; i < y.size(); ++i) r[lag] += double(y[i]) * y[i - lag];
  std::vector<std::vector<double>> result;
  // A block whose offset-removed values are all zero yields no LPC orders, leaving the fixed
  // predictors as the only candidates.
  if (r[0] <= 0.0) return result;
  r[0] *= 1.0 + 1e-9;  // a touch of white noise keeps the recursion stable
  std::vector<double> a(maxOrder + 1, 0.0);
  double error = r[0];
  for (int p = 1; p <= maxOrder; ++p) {
    double acc = r[p];
    for (int j = 1; j < p; ++j) acc -= a[j] * r[p - j];
    const double reflection = acc / error;
    std::vector<double> next = a;
    next[p] = reflection;
    for (int j = 1; j < p; ++j) next[j] = a[j] - reflection * a[p - j];
    a = next;
    // The prediction error shrinks by 1 − reflection² at each order; at zero or below, further
    // orders would divide by it, so the loop stops.
    error *= 1.0 - reflection * reflection;
    result.emplace_back(a.begin() + 1, a.begin() + p + 1);
    if (error <= 0.0) break;
  }
  return result;
}

Coding lpcPredictor(const std::vector<double> &real, const std::vector<int32_t> &y, size_t start) {
  Coding coding;
  coding.command = kFnQlpc;
  uint64_t overhead =
      uvarBits(kFnQlpc, kFnSize) + uvarBits(static_cast<uint32_t>(real.size()), kLpcOrderSize);
  for (double value : real) {
    // Coefficients become 5-fraction-bit integers: 1.53 × 32 = 48.96 rounds to 49, then clamped to
    // ±2047.
    const int32_t q = static_cast<int32_t>(
        std::clamp<long>(std::lround(value * (1 << kLpcQuant)), -kMaxCoefficient, kMaxCoefficient));
    coding.coefficients.push_back(q);
    // Priced with kLpcQuant + 1 low bits, the same as the svar writes of the coefficients in
    // encodeChannel.
    overhead += uvarBits(foldSigned(q), kLpcQuant + 1);
  }
  for (size_t i = start; i < y.size(); ++i) {
    int64_t sum = 1 << kLpcQuant;  // rounding offset of format version 2
    for (size_t j = 0; j < coding.coefficients.size(); ++j)
      sum += int64_t{coding.coefficients[j]} * y[i - j - 1];
    // Residuals are taken against offset-removed values, so decoding must subtract the same
    // prediction from the same y.
    coding.residuals.push_back(static_cast<int32_t>(y[i] - (sum >> kLpcQuant)));
  }
  chooseRice(coding, overhead);
  return coding;
}

}  // namespace

ShortenEncoder::ShortenEncoder(const PcmFormat &format)
    : format_(format), offset_(format.bits == 8 ? 0x80 : 0) {
  channels_.resize(static_cast<size_t>(format.channels));
  // History starts as kMaxLpcOrder zeros so the first block can already index back eight values.
  for (Channel &channel : channels_) channel.history.assign(kMaxLpcOrder, 0);
}

void ShortenEncoder::writePrefix(BitWriter &out, uint64_t dataBytes) const {
  out.put(0x616A6B67, 32);  // "ajkg"
  out.put(kVersion, 8);
  out.ulong(format_.bits == 8 ? kTypeU8 : kTypeS16LowHigh);
  out.ulong(static_cast<uint32_t>(format_.channels));
  out.ulong(kBlockSize);
  out.ulong(kMaxLpcOrder);
  out.ulong(0);  // no running mean
  out.ulong(0);  // no skipped bytes
  // The decoders of Shorten read only the plain header.
  const auto header = canonicalWavHeader(format_, dataBytes, base::WavHeaderForm::Plain);
  out.uvar(kFnVerbatim, kFnSize);
  out.uvar(static_cast<uint32_t>(header.size()), kVerbatimLengthSize);
  // Each header byte is a uvar with 8 low bits: no zeros, a one and the byte, nine bits apiece.
  for (uint8_t byte : header) out.uvar(byte, kVerbatimByteSize);
}

void ShortenEncoder::begin(uint64_t dataBytes) {
  writePrefix(bits_, dataBytes);
}

std::vector<uint8_t> ShortenEncoder::prefixFor(uint64_t dataBytes, uint64_t &bitLength) const {
  BitWriter out;
  writePrefix(out, dataBytes);
  // The count includes the partial last byte that allBytes zero-fills.
  bitLength = out.bitCount();
  return out.allBytes();
}

void ShortenEncoder::encodeBlock(const uint8_t *pcm, size_t frames) {
  if (frames == 0) return;
  // currentBlock_ starts at kBlockSize, the size already given in the header, so only a block of a
  // different length needs a block-size command.
  if (static_cast<int>(frames) != currentBlock_) {
    bits_.uvar(kFnBlockSize, kFnSize);
    bits_.ulong(static_cast<uint32_t>(frames));
    currentBlock_ = static_cast<int>(frames);
  }
  const size_t stride = static_cast<size_t>(format_.frameBytes());
  const int sampleBytes = format_.bits / 8;
  std::vector<int32_t> samples(frames);
  for (size_t c = 0; c < channels_.size(); ++c) {
    for (size_t i = 0; i < frames; ++i) {
      const uint8_t *at = pcm + i * stride + c * static_cast<size_t>(sampleBytes);
      // 16-bit samples are rebuilt as signed little-endian; 8-bit ones stay 0 to 255 and rely on
      // offset_.
      samples[i] = sampleBytes == 1 ? int32_t{at[0]} : int32_t{int16_t(at[0] | (at[1] << 8))};
    }
    encodeChannel(channels_[c], samples);
  }
}

void ShortenEncoder::encodeChannel(Channel &channel, const std::vector<int32_t> &samples) {
  // start is the history length, eight, where the new samples begin in values.
  const size_t start = channel.history.size();
  std::vector<int32_t> values = channel.history;
  values.insert(values.end(), samples.begin(), samples.end());

  // The test uses raw sample values, so an 8-bit block counts as zero only when every byte is 0,
  // not 128.
  if (std::all_of(samples.begin(), samples.end(), [](int32_t v) { return v == 0; })) {
    bits_.uvar(kFnZero, kFnSize);
  } else {
    Coding best = fixedPredictor(0, values, start, offset_);
    for (uint32_t order = 1; order <= 3; ++order) {
      Coding candidate = fixedPredictor(order, values, start, offset_);
      if (candidate.bits < best.bits) best = std::move(candidate);
    }
    // The decoder adjusts its history in place for LPC; that is only safe
    // when the block refills the whole history.
    if (samples.size() >= static_cast<size_t>(kMaxLpcOrder)) {
      std::vector<int32_t> y(values);
      // LPC runs on offset-removed values, unlike the fixed predictors, which take the offset as
      // an argument.
      for (int32_t &v : y) v -= offset_;
      for (const std::vector<double> &real : lpcCoefficients(y, start, kMaxLpcOrder)) {
        Coding candidate = lpcPredictor(real, y, start);
        if (candidate.bits < best.bits) best = std::move(candidate);
      }
    }
    bits_.uvar(best.command, kFnSize);
    bits_.uvar(static_cast<uint32_t>(best.k), kEnergySize);
    if (best.command == kFnQlpc) {
      bits_.uvar(static_cast<uint32_t>(best.coefficients.size()), kLpcOrderSize);
      // The k written above applies to the residuals; the coefficients always use kLpcQuant.
      for (int32_t q : best.coefficients) bits_.svar(q, kLpcQuant);
    }
    for (int32_t residual : best.residuals) bits_.svar(residual, best.k);
  }
  // The last eight values become the history, including zeros after a zero block.
  channel.history.assign(values.end() - static_cast<long>(start), values.end());
}

void ShortenEncoder::finish() {
  bits_.uvar(kFnQuit, kFnSize);
  bits_.padToByte();
}

}  // namespace varelune::plugins
