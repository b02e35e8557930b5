#include "platform/audio/fft.h"

#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace varelune::audio {

namespace {

struct Tables {
  std::array<float, kFftPoints> window{};
  std::array<std::complex<float>, kFftPoints / 2> twiddle{};
  std::array<std::uint16_t, kFftPoints> reversed{};

  Tables() {
    const double n = static_cast<double>(kFftPoints);
    for (std::size_t i = 0; i < kFftPoints; ++i)
      window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n));
    for (std::size_t i = 0; i < kFftPoints / 2; ++i)
      twiddle[i] = std::polar(1.0f, static_cast<float>(-2.0 * std::numbers::pi * i / n));
    int bits = 0;
    while ((std::size_t{1} << bits) < kFftPoints) ++bits;
    for (std::size_t i = 0; i < kFftPoints; ++i) {
      std::size_t r = 0;
      for (int b = 0; b < bits; ++b)
        if (i & (std::size_t{1} << b)) r |= std::size_t{1} << (bits - 1 - b);
      reversed[i] = static_cast<std::uint16_t>(r);
    }
  }
};

const Tables &tables() {
  static const Tables instance;
  return instance;
}

}  // namespace

void fftMagnitudes(const float *samples, float *out) {
  const Tables &t = tables();
  std::array<std::complex<float>, kFftPoints> x;
  for (std::size_t i = 0; i < kFftPoints; ++i) x[t.reversed[i]] = {samples[i] * t.window[i], 0.0f};
  for (std::size_t size = 2; size <= kFftPoints; size *= 2) {
    const std::size_t half = size / 2;
    const std::size_t step = kFftPoints / size;
    for (std::size_t start = 0; start < kFftPoints; start += size) {
      for (std::size_t k = 0; k < half; ++k) {
        const std::complex<float> odd = t.twiddle[k * step] * x[start + k + half];
        x[start + k + half] = x[start + k] - odd;
        x[start + k] += odd;
      }
    }
  }
  constexpr float scale = 2.0f / kFftPoints;
  for (std::size_t k = 0; k < kFftBins; ++k) out[k] = std::abs(x[k]) * scale;
}

void mixToMono(const std::int16_t *frames, int channels, float *mono) {
  const float scale = 1.0f / (32768.0f * static_cast<float>(channels));
  for (std::size_t i = 0; i < kFftPoints; ++i) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += frames[i * channels + c];
    mono[i] = static_cast<float>(sum) * scale;
  }
}

}  // namespace varelune::audio
