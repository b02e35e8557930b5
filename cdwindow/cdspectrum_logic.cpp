/*
 * Turns FFT magnitudes into falling bars and into what each display style draws. updateBars keeps,
 * in SpectrumState, one bar per bin that jumps up to a lifted magnitude and drops one unit per
 * call. spectrumBarCopies (styles 1-3) and spectrumLinePoints (style 4) read those bars.
 * BassSpectrumSource reads the magnitudes from the audio library.
 */
#include "cdwindow/cdspectrum_logic.h"

#include <cmath>

#include "common/modbass.h"

namespace varelune::cdwindow {

namespace {

// Default rounding mode rounds halves to even: 2.5 gives 2, 3.5 gives 4.
int nearestEven(double x) {
  return static_cast<int>(std::nearbyint(x));
}

// Style 1 has 31 bars at x 1..121 (k 1..241), style 2 has 62 bars at x 1..123, and style 3 has 124
// bars at x 1..124.
struct BarStyle {
  int kStep, kLast, xStep, sourceX, width;
};

// Styles 1 to 3: which heights, how far apart, which column of the picture.
constexpr BarStyle kBarStyles[] = {
    {8, 241, 4, 2, 5},
    {4, 245, 2, 0, 1},
    {2, 247, 1, 1, 1},
};

}  // namespace

void updateBars(SpectrumState &state, const float *magnitudes) {
  // Bin 0 is skipped; bins 1..255 go to indices 0..254.
  for (int i = 1; i <= kSpectrumBins; ++i) {
    const float a = magnitudes[i];
    state.fft[i - 1] = a;
    // The higher the bin, the more it is lifted.
    const float v = static_cast<float>((a + a * i * 0.25) * 40);
    float &bar = state.bars[i - 1];
    // A rise is taken at once, capped at 39.
    if (v > bar) {
      bar = v > kSpectrumTallest ? kSpectrumTallest : v;
    } else {
      // Anything at or below 1 drops to 0, so bars never go negative.
      bar = bar > 1 ? bar - 1 : 0;
    }
  }
}

int nextSpectrumStyle(int style) {
  // 4, and any value outside 1..4, wraps to 1.
  return style >= 1 && style < kSpectrumStyles ? style + 1 : 1;
}

namespace {

// Each height raised to 0.52; every bar of a style adds eight of them.
using Powered = std::array<double, kSpectrumBins>;

void powerUp(const SpectrumState &state, Powered &powered) {
  for (int j = 0; j < kSpectrumBins; ++j) {
    const float bar = state.bars[j];
    // 0 and 1 are common (silence, the end of a fall) and need no pow.
    powered[j] = bar == 0 ? 0.0 : bar == 1 ? 1.0 : std::pow(static_cast<double>(bar), 0.52);
  }
}

int barHeight(const Powered &powered, int k) {
  double sum = 0;
  // Indices k-1..k+6 are clipped to 254; k=1 sums indices 0..7.
  for (int j = k - 1; j <= k + 6 && j < kSpectrumBins; ++j)
    if (j >= 0) sum += powered[j];
  // For example, eight bars of 1 sum to 8, giving a height of 8.
  return nearestEven(sum);
}

}  // namespace

int spectrumBarHeight(const SpectrumState &state, int k) {
  Powered powered;
  powerUp(state, powered);
  return barHeight(powered, k);
}

std::vector<BarCopy> spectrumBarCopies(const SpectrumState &state) {
  std::vector<BarCopy> copies;
  if (state.style < 1 || state.style > 3) return copies;
  const BarStyle &style = kBarStyles[state.style - 1];
  Powered powered;
  powerUp(state, powered);
  // Reserves the exact bar count, e.g. 240/8 + 1 = 31 for style 1.
  copies.reserve(static_cast<std::size_t>(style.kLast / style.kStep + 1));
  int x = 1;
  for (int k = 1; k <= style.kLast; k += style.kStep, x += style.xStep) {
    const int h = barHeight(powered, k);
    // y is base minus height, so every bar stands on the base line; source row 1 of the picture.
    copies.push_back({style.sourceX, 1, style.width, h, x, kSpectrumBaseLine - h});
  }
  return copies;
}

std::vector<LinePoint> spectrumLinePoints(const SpectrumState &state) {
  std::vector<LinePoint> points;
  if (state.style != 4) return points;
  // 62 points at x 1, 3, ..., 123, using the raw bars without the power step.
  for (int k = 1; k <= 123; k += 2)
    points.push_back({k, kSpectrumBaseLine - nearestEven(state.bars[k - 1])});
  return points;
}

namespace {

class BassSpectrumSource : public SpectrumSource {
 public:
  std::uint32_t readSpectrum(std::uint32_t stream, float *buffer) override {
    // The same failure value the library returns, which callers treat as nothing read.
    if (!bassLibrariesLoaded()) return BASS_DWORD_ERROR;
    return bass().BASS_ChannelGetData(stream, buffer, BASS_DATA_FFT512);
  }
};

}  // namespace

SpectrumSource &bassSpectrumSource() {
  static BassSpectrumSource source;
  return source;
}

}  // namespace varelune::cdwindow
