#pragma once

#include "platform/audio/bass.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace varelune::audio {

// One peaking filter (BASS_FX_PARAMEQ) on a stream of interleaved samples.
// Parameters are set on any thread and taken by the audio thread whole: a
// sequence counter guards the three values, so a reader never sees a centre
// of one call with the gain of another.
class ParamEq {
 public:
  static constexpr int kMaxChannels = 8;

  ParamEq(HFX handle, int priority, int rate, int channels);

  const HFX handle;
  const int priority;

  // False (nothing changed) for values the filter cannot take.
  bool setParameters(const BASS_FXPARAMEQ &params);
  BASS_FXPARAMEQ parameters() const;

  // The stream it is set on.
  DWORD channel = 0;

  // Audio thread: true when the current gain leaves the samples untouched.
  bool transparent();

  struct Coefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  };
  // Where the filter is between two samples: what it applies and what it
  // holds of the samples before.
  struct State {
    HFX handle = 0;
    bool flat = true;
    Coefficients c;
    std::array<double, kMaxChannels> z1{};
    std::array<double, kMaxChannels> z2{};
  };
  // Audio thread: the state as last refreshed.
  State state() const;
  // Audio thread, after transparent(): goes on from `before`, the state this
  // filter had at the same sample, under the parameters taken now (a filter
  // that was flat there starts from silence, as when its gain first moves).
  void continueFrom(const State *before);

 private:
  friend void applyEffects(ParamEq *const *effects, std::size_t count, std::int16_t *samples,
                           std::size_t frames, int channels, std::vector<State> *states);

  void refresh();

  const int rate_;
  const int channels_;
  mutable std::mutex writeMutex_;  // writers only
  std::atomic<std::uint32_t> sequence_{0};
  std::atomic<float> centre_;
  std::atomic<float> bandwidth_;
  std::atomic<float> gain_;

  // Audio thread only.
  std::uint32_t seenSequence_ = ~0u;
  bool flat_ = true;
  Coefficients c_;
  std::array<double, kMaxChannels> z1_{};
  std::array<double, kMaxChannels> z2_{};
};

// Peaking-filter coefficients (b0, b1, b2, a1, a2, normalised by a0).
std::array<double, 5> peakingCoefficients(double rate, double centre, double semitones,
                                          double gainDb);

// The effect chain of one stream over 16-bit samples: untouched when every
// filter is flat, else filtered in floating point and rounded back. The
// filters run sample by sample through the whole chain, so that the
// processor overlaps their work. `states`, when given, gets every filter's
// state as the block begins.
void applyEffects(ParamEq *const *effects, std::size_t count, std::int16_t *samples,
                  std::size_t frames, int channels, std::vector<ParamEq::State> *states = nullptr);

// The same through filters in saved states, which go on to the block's end.
void replayEffects(std::vector<ParamEq::State> &chain, std::int16_t *samples, std::size_t frames,
                   int channels);

}  // namespace varelune::audio
