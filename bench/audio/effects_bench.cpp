// The CD player's sound path on one core: ten peaking filters ("Rock") over
// a ten-minute track in 15 ms blocks with one 512-point spectrum per block,
// as a multiple of real time, beside a plain copy of the same samples in the
// same blocks, both in processor time of the one thread. Not a test: run it by hand. The goal is
// 300 times real time.
//   bench_audio_effects

#include "platform/audio/fft.h"
#include "platform/audio/fx.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

// The work of this thread alone: the machine may be busy with others.
double cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
using namespace varelune::audio;

constexpr int kRate = 44100;
constexpr int kSeconds = 600;
constexpr std::size_t kBlockFrames = kRate * 15 / 1000;  // 661 frames: 15 ms
constexpr float kCentres[10] = {100, 150, 250, 500, 1000, 2500, 3000, 5000, 8000, 12000};
constexpr float kRock[10] = {4, 2, -2, -4, -2, 2, 4, 6, 6, 6};

std::vector<std::int16_t> track() {
  std::vector<std::int16_t> pcm(std::size_t{kRate} * kSeconds * 2);
  std::mt19937 noise(7);
  std::normal_distribution<double> pink(0, 2000);
  for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
    const double v = 8000 * std::sin(2 * std::numbers::pi * 440 * double(i) / kRate) + pink(noise);
    pcm[2 * i] = pcm[2 * i + 1] = static_cast<std::int16_t>(std::lrint(v));
  }
  return pcm;
}

double copySeconds(const std::vector<std::int16_t> &source, std::vector<std::int16_t> &out) {
  const double start = cpuNow();
  for (std::size_t at = 0; at < source.size(); at += kBlockFrames * 2) {
    const std::size_t n = std::min(kBlockFrames * 2, source.size() - at);
    std::memcpy(out.data() + at, source.data() + at, n * sizeof(std::int16_t));
  }
  return cpuNow() - start;
}

double effectsSeconds(const std::vector<std::int16_t> &source, std::vector<std::int16_t> &out,
                      float &checksum) {
  std::vector<std::unique_ptr<ParamEq>> bands;
  std::vector<ParamEq *> chain;
  for (int b = 0; b < 10; ++b) {
    bands.push_back(std::make_unique<ParamEq>(HFX(b + 1), 1, kRate, 2));
    bands.back()->setParameters({kCentres[b], 18, kRock[b]});
    chain.push_back(bands.back().get());
  }
  float mono[kFftPoints];
  float bins[kFftBins];
  const double start = cpuNow();
  for (std::size_t at = 0; at < source.size(); at += kBlockFrames * 2) {
    const std::size_t n = std::min(kBlockFrames * 2, source.size() - at);
    std::memcpy(out.data() + at, source.data() + at, n * sizeof(std::int16_t));
    applyEffects(chain.data(), chain.size(), out.data() + at, n / 2, 2);
    if (at >= kFftPoints * 2) {
      mixToMono(out.data() + at + n - kFftPoints * 2, 2, mono);
      fftMagnitudes(mono, bins);
      checksum += bins[10];
    }
  }
  return cpuNow() - start;
}

}  // namespace

int main() {
  const std::vector<std::int16_t> source = track();
  std::vector<std::int16_t> out(source.size());
  float checksum = 0;
  const double copy = copySeconds(source, out);
  const double effects = effectsSeconds(source, out, checksum);
  std::printf("ten-minute track, 15 ms blocks, one core\n");
  std::printf("plain copy:           %8.3f s  %10.0f x real time\n", copy, kSeconds / copy);
  std::printf("ten bands + FFT/15ms: %8.3f s  %10.0f x real time (goal 300)\n", effects,
              kSeconds / effects);
  std::printf("effects / copy:       %8.1f   (checksum %g)\n", effects / copy, double(checksum));
  return kSeconds / effects >= 300 ? 0 : 1;
}
