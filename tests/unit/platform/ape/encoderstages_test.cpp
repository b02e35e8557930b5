// The encoder's vector stages against plain one-value-at-a-time forms, on
// extreme input (full-scale 24-bit noise, where the 32-bit sums wrap and the
// filters' histories saturate) fed in chunks of uneven sizes, so that every
// chunk and span boundary and the state carried across them is crossed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/ape/nnfilter.h"
#include "platform/ape/predictor.h"

using varelune::ape::NNFilter;
using varelune::ape::StagePredictor;

namespace {

constexpr int kChunks[] = {1, 3, 255, 256, 257, 4096, 5000, 2};

// Loud noise, a stretch of silence and a stretch at one rail.
std::vector<std::int32_t> extremeValues(std::uint32_t seed, int count, int bits) {
  std::mt19937 random(seed);
  const std::int32_t top = (1 << (bits - 1)) - 1;
  std::vector<std::int32_t> values;
  for (int i = 0; i < count; ++i) {
    const int phase = i % 3000;
    values.push_back(phase < 2000   ? std::int32_t(random() % (2u * top + 1)) - top
                     : phase < 2500 ? 0
                                    : top);
  }
  return values;
}

int totalOfChunks() {
  int total = 0;
  for (int chunk : kChunks) total += chunk;
  return total;
}

// The adaptive filter one value at a time, as the format describes it.
class PlainFilter {
 public:
  PlainFilter(int order, int shift)
      : order_(order), shift_(shift), c_(order), h_(order), g_(order) {}

  std::int32_t filter(std::int32_t x) {
    std::uint32_t dot = 0;
    for (int j = 0; j < order_; ++j) dot += std::uint32_t(std::int32_t(c_[j]) * h_[j]);
    const auto p = std::int32_t((std::int64_t(std::int32_t(dot)) + (1 << (shift_ - 1))) >> shift_);
    const auto r = std::int32_t(std::uint32_t(x) - std::uint32_t(p));
    const int sign = (r < 0) - (r > 0);
    for (int j = 0; j < order_; ++j) c_[j] = std::int16_t(c_[j] + sign * g_[j]);
    const std::int64_t magnitude = std::llabs(std::int64_t(x));
    int step = 0;
    if (x != 0) {
      const int size = magnitude > std::int64_t(average_) * 3       ? 32
                       : magnitude > std::int64_t(average_) * 4 / 3 ? 16
                                                                    : 8;
      step = x > 0 ? -size : size;
    }
    average_ = std::int32_t(average_ + (magnitude - average_) / 16);
    h_.erase(h_.begin());
    h_.push_back(std::int16_t(std::clamp<std::int32_t>(x, -32768, 32767)));
    g_.erase(g_.begin());
    g_.push_back(std::int16_t(step));
    for (int age : {2, 3, 9}) g_[std::size_t(order_ - age)] >>= 1;
    return r;
  }

 private:
  int order_;
  int shift_;
  std::vector<std::int16_t> c_, h_, g_;
  std::int32_t average_ = 0;
};

TEST(ApeEncoderStages, FiltersMatchThePlainFilter) {
  const int total = totalOfChunks();
  // The levels' orders, and one without a vector form.
  for (const auto &[order, shift] : {std::pair{16, 11}, {32, 10}, {64, 11}, {256, 13}, {48, 12}}) {
    SCOPED_TRACE(order);
    const std::vector<std::int32_t> input = extremeValues(std::uint32_t(order), total, 24);
    PlainFilter plain(order, shift);
    std::vector<std::int32_t> expected(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) expected[i] = plain.filter(input[i]);

    // Alone, and as either side of a pair.
    NNFilter single(order, shift), first(order, shift), second(order, shift);
    std::vector<std::int32_t> alone = input, asFirst = input,
                              asSecond = extremeValues(99, total, 24);
    int at = 0;
    for (int chunk : kChunks) {
      single.compress(alone.data() + at, chunk);
      NNFilter::compressPair(second, asSecond.data() + at, first, asFirst.data() + at, chunk);
      at += chunk;
    }
    EXPECT_EQ(alone, expected);
    EXPECT_EQ(asFirst, expected);
  }
}

TEST(ApeEncoderStages, PredictorPairMatchesEachStreamAlone) {
  const int total = totalOfChunks();
  for (int bits : {16, 24}) {
    SCOPED_TRACE(bits);
    // Stereo-like streams: Y = c1 - c0 and X = c0 + Y / 2, Y's cross input
    // X one value earlier, X's the same Y.
    const std::vector<std::int32_t> c0 = extremeValues(1, total, bits);
    const std::vector<std::int32_t> c1 = extremeValues(2, total, bits);
    std::vector<std::int32_t> y, x, earlierX;
    for (std::size_t t = 0; t < c0.size(); ++t) {
      y.push_back(c1[t] - c0[t]);
      x.push_back(c0[t] + y[t] / 2);
      earlierX.push_back(t == 0 ? 0 : x[t - 1]);
    }
    StagePredictor aloneY, aloneX, pairY, pairX;
    std::vector<std::int32_t> expectedY(y.size()), expectedX(x.size()), gotY(y.size()),
        gotX(x.size());
    int at = 0;
    for (int chunk : kChunks) {
      aloneY.compress(y.data() + at, earlierX.data() + at, expectedY.data() + at, chunk);
      aloneX.compress(x.data() + at, y.data() + at, expectedX.data() + at, chunk);
      StagePredictor::compressPair(pairY, {y.data() + at, earlierX.data() + at, gotY.data() + at},
                                   pairX, {x.data() + at, y.data() + at, gotX.data() + at}, chunk);
      at += chunk;
    }
    EXPECT_EQ(gotY, expectedY);
    EXPECT_EQ(gotX, expectedX);
    // After a reset both start again from the same state.
    pairY.reset();
    aloneY.reset();
    std::vector<std::int32_t> again(64), alone(64), unused(64);
    StagePredictor::compressPair(pairY, {y.data(), earlierX.data(), again.data()}, pairX,
                                 {x.data(), y.data(), unused.data()}, 64);
    aloneY.compress(y.data(), earlierX.data(), alone.data(), 64);
    EXPECT_EQ(again, alone);
  }
}

}  // namespace
