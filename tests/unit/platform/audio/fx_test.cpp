// The equaliser's filters going on from a saved state: what playback does
// when a change is worked into sound already written.
#include "platform/audio/fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using varelune::audio::applyEffects;
using varelune::audio::ParamEq;
using varelune::audio::replayEffects;

constexpr int kRate = 44100;
constexpr float kCentres[10] = {100, 150, 250, 500, 1000, 2500, 3000, 5000, 8000, 12000};

struct Chain {
  std::vector<std::unique_ptr<ParamEq>> bands;
  std::vector<ParamEq *> pointers;
  explicit Chain(const std::vector<float> &gains) {
    for (std::size_t b = 0; b < gains.size(); ++b) {
      bands.push_back(std::make_unique<ParamEq>(HFX(b + 1), 1, kRate, 2));
      set(int(b), gains[b]);
      pointers.push_back(bands.back().get());
    }
  }
  void set(int band, float gain) {
    EXPECT_TRUE(bands[std::size_t(band)]->setParameters({kCentres[band], 18, gain}));
  }
  void run(std::int16_t *samples, std::size_t frames,
           std::vector<ParamEq::State> *states = nullptr) {
    applyEffects(pointers.data(), pointers.size(), samples, frames, 2, states);
  }
};

// Stereo noise and a tone, the same on every run.
std::vector<std::int16_t> music(std::size_t frames) {
  std::vector<std::int16_t> pcm(frames * 2);
  std::uint32_t seed = 7;
  for (std::size_t i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double tone = 9000 * std::sin(2 * M_PI * 440 * double(i) / kRate);
    pcm[2 * i] = std::int16_t(tone + double(std::int16_t(seed >> 16)) / 8);
    pcm[2 * i + 1] = std::int16_t(-tone / 2 + double(std::int16_t(seed >> 8)) / 8);
  }
  return pcm;
}

// A block run through the chain whole, with a change of band 3 at sample
// `at`; then the same block run with the old gains, the change made
// afterwards and worked in from `at` on, from the states saved as the block
// began: the samples from `at` on and the filters' states after the block
// are the same (a further block comes out alike).
TEST(EqualiserRework, GoingOnFromASavedStateIsAsIfTheChangeCameAtThatSample) {
  struct Case {
    const char *name;
    std::vector<float> gains;
    float newGain;  // band 3 from `at` on
    std::size_t at;
  };
  const std::vector<float> rock{4, 2, -2, -4, -2, 2, 4, 6, 6, 6};
  const std::vector<float> flat(10, 0);
  const Case cases[] = {
      {"no change, from the start", rock, -4, 0},
      {"no change, in the middle", rock, -4, 3000},
      {"a band moves", rock, 9, 1234},
      {"a flat band rises", flat, 6, 4095},
      {"a band goes flat", rock, 0, 1},
      {"everything flat", flat, 0, 2048},
  };
  constexpr std::size_t kFrames = 8192;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int16_t> source = music(kFrames * 2);
    // As if the change came at `at`.
    Chain straight(c.gains);
    std::vector<std::int16_t> expected = source;
    straight.run(expected.data(), c.at);
    straight.set(3, c.newGain);
    straight.run(expected.data() + 2 * c.at, kFrames - c.at);
    // Run with the old gains, then worked again from `at`.
    Chain reworked(c.gains);
    std::vector<std::int16_t> first = source;
    std::vector<ParamEq::State> before;
    reworked.run(first.data(), kFrames, &before);
    ASSERT_EQ(before.size(), 10u);
    reworked.set(3, c.newGain);
    std::vector<std::int16_t> again(source.begin(), source.begin() + 2 * kFrames);
    replayEffects(before, again.data(), c.at, 2);
    for (ParamEq *band : reworked.pointers) {
      band->transparent();
      const ParamEq::State *state = nullptr;
      for (const ParamEq::State &s : before)
        if (s.handle == band->handle) state = &s;
      band->continueFrom(state);
    }
    reworked.run(again.data() + 2 * c.at, kFrames - c.at);
    EXPECT_TRUE(std::equal(again.begin() + 2 * std::ptrdiff_t(c.at), again.end(),
                           expected.begin() + 2 * std::ptrdiff_t(c.at)));
    // The next block follows on alike.
    std::vector<std::int16_t> next1(source.begin() + 2 * kFrames, source.end());
    std::vector<std::int16_t> next2 = next1;
    straight.run(next1.data(), kFrames);
    reworked.run(next2.data(), kFrames);
    EXPECT_EQ(next1, next2);
  }
}

}  // namespace
