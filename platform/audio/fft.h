#pragma once

#include <cstddef>
#include <cstdint>

namespace varelune::audio {

constexpr std::size_t kFftPoints = 512;
constexpr std::size_t kFftBins = kFftPoints / 2;

// Magnitudes of a Hann-windowed 512-point FFT of 512 mono samples in
// -1..1: out[k] = |X(k)| * 2 / 512 for k = 0..255, so a full-scale sine at
// a bin's centre reads about 0.5 in that bin.
void fftMagnitudes(const float *samples, float *out);

// Mixes 512 interleaved 16-bit frames down to mono -1..1 for fftMagnitudes.
void mixToMono(const std::int16_t *frames, int channels, float *mono);

}  // namespace varelune::audio
