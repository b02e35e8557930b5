/*
 * Runs peaking biquad filters on 16-bit interleaved audio. Parameters come from any thread through
 * a mutex and a sequence counter. The audio thread picks them up in refresh, rebuilding
 * coefficients only when the counter has moved. applyEffects gathers the non-flat filters of a
 * chain and runs them one after another per channel, optionally recording each filter's state
 * first. replayEffects runs the same loop over such recorded states, advancing them instead of the
 * live filters.
 */
#include "platform/audio/fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varelune::audio {

namespace {

// Largest gain accepted either way, in dB.
constexpr float kMaxGainDb = 15.0f;

// Values that are not finite are refused. The centre must lie from 80 Hz up to just below half the
// rate, for example under 22050 Hz at 44100; the bandwidth must be 1 to 36 semitones.
bool acceptable(const BASS_FXPARAMEQ &p, int rate) {
  return std::isfinite(p.fCenter) && std::isfinite(p.fBandwidth) && std::isfinite(p.fGain) &&
         p.fCenter >= 80.0f && p.fCenter < rate / 2.0f && p.fBandwidth >= 1.0f &&
         p.fBandwidth <= 36.0f && std::fabs(p.fGain) <= kMaxGainDb;
}

}  // namespace

std::array<double, 5> peakingCoefficients(double rate, double centre, double semitones,
                                          double gainDb) {
  // Amplitude from gain: 6 dB gives A = 10^0.15, about 1.41, and 0 dB gives 1.
  const double a = std::pow(10.0, gainDb / 40.0);
  const double w0 = 2.0 * std::numbers::pi * centre / rate;
  const double octaves = semitones / 12.0;
  // Bandwidth enters in octaves, so 12 semitones is one octave.
  const double alpha =
      std::sin(w0) * std::sinh(std::numbers::ln2 / 2.0 * octaves * w0 / std::sin(w0));
  // All five terms are divided by a0, so the filter loop never needs a0.
  const double a0 = 1.0 + alpha / a;
  return {(1.0 + alpha * a) / a0, -2.0 * std::cos(w0) / a0, (1.0 - alpha * a) / a0,
          -2.0 * std::cos(w0) / a0, (1.0 - alpha / a) / a0};
}

// Channels are clamped to 1..8. The default centre is 1000 Hz, or a quarter of the rate if that is
// lower, and the gain of 0 starts the filter flat.
ParamEq::ParamEq(HFX handle_, int priority_, int rate, int channels)
    : handle(handle_),
      priority(priority_),
      rate_(rate),
      channels_(std::clamp(channels, 1, kMaxChannels)),
      centre_(std::min(1000.0f, rate / 4.0f)),
      bandwidth_(12.0f),
      gain_(0.0f) {}

bool ParamEq::setParameters(const BASS_FXPARAMEQ &params) {
  if (!acceptable(params, rate_)) return false;
  std::lock_guard lock(writeMutex_);
  // The counter is odd while values are being written. The mutex keeps two writers from
  // interleaving their increments.
  const std::uint32_t start = sequence_.load(std::memory_order_relaxed);
  sequence_.store(start + 1, std::memory_order_relaxed);  // odd: being written
  // Orders the odd counter before the new values for any reader that sees those values.
  std::atomic_thread_fence(std::memory_order_release);
  centre_.store(params.fCenter, std::memory_order_relaxed);
  bandwidth_.store(params.fBandwidth, std::memory_order_relaxed);
  gain_.store(params.fGain, std::memory_order_relaxed);
  // Even again: a reader that sees this count with acquire also sees all three new values.
  sequence_.store(start + 2, std::memory_order_release);
  return true;
}

// Taking the writers' mutex means the three values returned come from one setParameters call.
BASS_FXPARAMEQ ParamEq::parameters() const {
  std::lock_guard lock(writeMutex_);
  return {centre_.load(), bandwidth_.load(), gain_.load()};
}

// An unchanged count returns at once. seenSequence_ starts at ~0u, which the counter never holds
// at first, so the first call always reads. An odd count, or a count that changed during the
// reads, means a writer was busy, and the loop tries again.
void ParamEq::refresh() {
  for (;;) {
    const std::uint32_t before = sequence_.load(std::memory_order_acquire);
    if (before == seenSequence_) return;
    if (before & 1u) continue;
    const float centre = centre_.load(std::memory_order_relaxed);
    const float bandwidth = bandwidth_.load(std::memory_order_relaxed);
    const float gain = gain_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence_.load(std::memory_order_relaxed) != before) continue;
    seenSequence_ = before;
    const bool wasFlat = flat_;
    // Only a gain of exactly 0 is flat; the coefficients are then left as they were and unused.
    flat_ = gain == 0.0f;
    if (flat_) return;
    const auto k = peakingCoefficients(rate_, centre, bandwidth, gain);
    c_ = {k[0], k[1], k[2], k[3], k[4]};
    // The state is cleared only when the filter leaves flatness. A change of parameters while
    // already filtering keeps the state, so the output goes on without starting from silence.
    if (wasFlat) z1_.fill(0.0), z2_.fill(0.0);
    return;
  }
}

bool ParamEq::transparent() {
  refresh();
  return flat_;
}

ParamEq::State ParamEq::state() const {
  return {handle, flat_, c_, z1_, z2_};
}

// A flat filter keeps nothing. Otherwise it takes the saved state when that one was filtering, and
// starts from zero when there is no saved state or it was flat.
void ParamEq::continueFrom(const State *before) {
  if (flat_) return;
  if (before && !before->flat) {
    z1_ = before->z1, z2_ = before->z2;
  } else {
    z1_.fill(0.0), z2_.fill(0.0);
  }
}

namespace {

// At most 16 non-flat filters of a chain take effect; any beyond that leave the samples untouched.
constexpr std::size_t kMaxActive = 16;

// Filters one channel (every `stride`-th sample) through n filters whose
// coefficients and states are given; the states go on to the end.
void filterChannel(const ParamEq::Coefficients *k, double *z1, double *z2, std::size_t n,
                   std::int16_t *s, std::size_t frames, int stride) {
  // Transposed direct form II: each filter's output y is the next filter's input, and the last
  // output is clamped to the 16-bit range and rounded.
  for (std::size_t i = 0; i < frames; ++i, s += stride) {
    double x = *s;
    for (std::size_t f = 0; f < n; ++f) {
      const double y = k[f].b0 * x + z1[f];
      z1[f] = k[f].b1 * x - k[f].a1 * y + z2[f];
      z2[f] = k[f].b2 * x - k[f].a2 * y;
      x = y;
    }
    *s = static_cast<std::int16_t>(std::lrint(std::clamp(x, -32768.0, 32767.0)));
  }
}

// A filter that shapes the samples: its coefficients and where its state
// is kept, in the filter itself or in a recorded state.
struct Running {
  const ParamEq::Coefficients *c;
  std::array<double, ParamEq::kMaxChannels> *z1;
  std::array<double, ParamEq::kMaxChannels> *z2;
};

// Every channel through the n running filters; their states go on.
void filterAll(const Running *running, std::size_t n, std::int16_t *samples, std::size_t frames,
               int channels) {
  // With no active filter the samples are not even rounded.
  if (n == 0) return;
  // Beyond 8 channels only the first 8 are filtered, while the stride still steps over every
  // channel.
  const int ch = std::clamp(channels, 1, ParamEq::kMaxChannels);
  for (int c = 0; c < ch; ++c) {
    // Each channel's coefficients and states are copied into local arrays for the sample loop and
    // written back after it, so the next block continues from them.
    ParamEq::Coefficients k[kMaxActive];
    double z1[kMaxActive], z2[kMaxActive];
    for (std::size_t f = 0; f < n; ++f)
      k[f] = *running[f].c, z1[f] = (*running[f].z1)[c], z2[f] = (*running[f].z2)[c];
    filterChannel(k, z1, z2, n, samples + c, frames, channels);
    for (std::size_t f = 0; f < n; ++f) (*running[f].z1)[c] = z1[f], (*running[f].z2)[c] = z2[f];
  }
}

}  // namespace

void applyEffects(ParamEq *const *effects, std::size_t count, std::int16_t *samples,
                  std::size_t frames, int channels, std::vector<ParamEq::State> *states) {
  Running active[kMaxActive];
  std::size_t n = 0;
  // One state per effect in chain order, flat ones and those past the 16th included, each taken
  // after its refresh.
  if (states) states->clear();
  for (std::size_t i = 0; i < count; ++i) {
    ParamEq &effect = *effects[i];
    const bool transparent = effect.transparent();
    if (states) states->push_back(effect.state());
    // Pointers to the filter's own members, so the block's end state stays in the filter for the
    // next block.
    if (!transparent && n < kMaxActive) active[n++] = {&effect.c_, &effect.z1_, &effect.z2_};
  }
  filterAll(active, n, samples, frames, channels);
}

// The saved states are advanced in place to the block's end, so a later call goes on from there.
void replayEffects(std::vector<ParamEq::State> &chain, std::int16_t *samples, std::size_t frames,
                   int channels) {
  Running active[kMaxActive];
  std::size_t n = 0;
  for (ParamEq::State &state : chain)
    if (!state.flat && n < kMaxActive) active[n++] = {&state.c, &state.z1, &state.z2};
  filterAll(active, n, samples, frames, channels);
}

}  // namespace varelune::audio
