#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace varelune::cdwindow {

constexpr int kSpectrumBins = 255;     // bins 1..255 of a 512-point FFT
constexpr int kSpectrumBaseLine = 52;  // y of the drawing's base line
constexpr float kSpectrumTallest = 39;
constexpr int kSpectrumStyles = 4;
// The designed 1 ms would let the bars fall by one pixel per millisecond;
// 15 ms is the rate the fall was drawn for.
constexpr int kSpectrumIntervalMs = 15;

// VisFFT, VisBars and vistype.
struct SpectrumState {
  std::array<float, kSpectrumBins> fft{};
  std::array<float, kSpectrumBins> bars{};
  int style = 1;
};

// One read of 256 magnitudes (bin 0 first): a quick rise, a fall of one per tick.
void updateBars(SpectrumState &state, const float *magnitudes);

// The next style: 1 -> 2 -> 3 -> 4 -> 1.
int nextSpectrumStyle(int style);

// A bar of styles 1 to 3: the eight heights from index k - 1, each raised to
// 0.52, added and taken to the nearest whole number.
int spectrumBarHeight(const SpectrumState &state, int k);

// A copy from the bar picture into the box.
struct BarCopy {
  int sourceX, sourceY, width, height, x, y;
  bool operator==(const BarCopy &) const = default;
};
struct LinePoint {
  int x, y;
  bool operator==(const LinePoint &) const = default;
};

// What DrawSpectrum draws for the state's style: copies for styles 1-3,
// the line's points for style 4 (begun from (0, penStartY)); nothing else.
std::vector<BarCopy> spectrumBarCopies(const SpectrumState &state);
std::vector<LinePoint> spectrumLinePoints(const SpectrumState &state);

// Where the magnitudes come from: BASS_ChannelGetData with the FFT flag into
// 513 floats; the call's result (0 or 0xFFFFFFFF: nothing read).
struct SpectrumSource {
  virtual ~SpectrumSource() = default;
  virtual std::uint32_t readSpectrum(std::uint32_t stream, float *buffer) = 0;
};
constexpr int kSpectrumBufferFloats = 513;
// The loaded audio library.
SpectrumSource &bassSpectrumSource();

}  // namespace varelune::cdwindow
