/*
 * Gives the magnitude spectrum of 512 Hann-windowed mono samples by packing them into 256 complex
 * points, running an in-place radix-2 transform on them and then separating the two real spectra.
 * The window, twiddle and bit-reversal tables are built once, on first use, and shared by every
 * call. mixToMono turns interleaved 16-bit frames into the input it expects.
 */
#include "platform/audio/fft.h"

#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace varelune::audio {

namespace {

// 256 complex points carry the 512 real ones.
constexpr std::size_t kHalf = kFftPoints / 2;

struct Tables {
  std::array<float, kFftPoints> window{};
  // e^(-2 pi i k / 512): the 256-point transform takes every other one.
  std::array<std::complex<float>, kFftPoints / 2> twiddle{};
  // Each index with its 8 bits reversed, for example 1 to 128 and 3 to 192, so the butterflies can
  // work in place.
  std::array<std::uint16_t, kHalf> reversed{};  // of 256

  Tables() {
    const double n = static_cast<double>(kFftPoints);
    for (std::size_t i = 0; i < kFftPoints; ++i)
      window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n));
    for (std::size_t i = 0; i < kFftPoints / 2; ++i)
      twiddle[i] = std::polar(1.0f, static_cast<float>(-2.0 * std::numbers::pi * i / n));
    // bits comes out as 8, since 1 << 8 = 256.
    int bits = 0;
    while ((std::size_t{1} << bits) < kHalf) ++bits;
    for (std::size_t i = 0; i < kHalf; ++i) {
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

// The input is real: its 512 points go as 256 complex ones (even samples
// real, odd ones imaginary) through a transform of half the size, and the
// two interleaved spectra are taken apart afterwards.
void fftMagnitudes(const float *samples, float *out) {
  const Tables &t = tables();
  // Points are stored at bit-reversed positions, so each stage's output lands in natural order by
  // the last stage.
  std::array<std::complex<float>, kHalf> z;
  for (std::size_t m = 0; m < kHalf; ++m)
    z[t.reversed[m]] = {samples[2 * m] * t.window[2 * m], samples[2 * m + 1] * t.window[2 * m + 1]};
  for (std::size_t size = 2; size <= kHalf; size *= 2) {
    const std::size_t half = size / 2;
    // A stage of size 2 uses step 256 and so only twiddle[0]; the final stage of size 256 uses
    // step 2, every other entry of the 512-point table.
    const std::size_t step = kFftPoints / size;  // in the 512-point table
    for (std::size_t start = 0; start < kHalf; start += size) {
      for (std::size_t k = 0; k < half; ++k) {
        const std::complex<float> odd = t.twiddle[k * step] * z[start + k + half];
        z[start + k + half] = z[start + k] - odd;
        z[start + k] += odd;
      }
    }
  }
  constexpr float scale = 2.0f / kFftPoints;
  for (std::size_t k = 0; k < kFftBins; ++k) {
    const std::complex<float> a = z[k];
    // The even and odd spectra are rebuilt from Z(k) and conj(Z(256-k)); for k = 0 the modulo
    // makes the partner Z(0) itself.
    const std::complex<float> b = std::conj(z[(kHalf - k) % kHalf]);
    const std::complex<float> even = (a + b) * 0.5f;
    const std::complex<float> odd = (a - b) * std::complex<float>(0.0f, -0.5f);
    // X(k) = E(k) + W512^k O(k), where twiddle[k] is W512^k for k up to 255.
    out[k] = std::abs(even + t.twiddle[k] * odd) * scale;
  }
}

void mixToMono(const std::int16_t *frames, int channels, float *mono) {
  // Dividing by the channel count as well makes the mix an average, so full scale on every channel
  // still reads 1. The int sum of up to 8 samples cannot overflow.
  const float scale = 1.0f / (32768.0f * static_cast<float>(channels));
  for (std::size_t i = 0; i < kFftPoints; ++i) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += frames[i * channels + c];
    mono[i] = static_cast<float>(sum) * scale;
  }
}

}  // namespace varelune::audio
