#pragma once

#include <array>
#include <cstdint>

namespace varelune::cdwindow {

constexpr int kEqBandCount = 10;
constexpr int kEqFlatValue = 10;    // the slider value of 0 dB; each step is 1 dB
constexpr float kEqBandwidth = 18;  // semitones
constexpr std::array<float, kEqBandCount> kEqBandCentres = {100,  150,  250,  500,  1000,
                                                            2500, 3000, 5000, 8000, 12000};

using EqSliderValues = std::array<int, kEqBandCount>;

struct EqPreset {
  const char *name;
  EqSliderValues values;
};

// The eighteen presets of the preset list, in list order.
const std::array<EqPreset, 18> &eqPresets();

// The gain in dB of a band slider's value.
inline float eqGainForValue(int sliderValue) {
  return static_cast<float>(sliderValue - kEqFlatValue);
}

// One parametric-equaliser effect's parameters.
struct EqParameters {
  float centre = 0;     // Hz
  float bandwidth = 0;  // semitones
  float gain = 0;       // dB
};

// The audio library calls of the equaliser.
struct EqualiserAudio {
  virtual ~EqualiserAudio() = default;
  // A parametric equaliser on the stream at priority 1; 0 when none was set.
  virtual std::uint32_t addEffect(std::uint32_t stream) = 0;
  virtual bool getParameters(std::uint32_t fx, EqParameters *parameters) = 0;
  virtual bool setParameters(std::uint32_t fx, const EqParameters &parameters) = 0;
};

// EqFX and EQOn: ten effects on the current stream and the on/off state that
// outlives streams.
class Equaliser {
 public:
  explicit Equaliser(EqualiserAudio *audio) : audio_(audio) {}

  bool isOn() const { return on_; }
  void setOn(bool on) { on_ = on; }
  const std::array<std::uint32_t, kEqBandCount> &effects() const { return fx_; }

  // Ten new effects on the stream, flat, then each band at its slider's gain
  // while on (0 dB while off).
  void SetFX(std::uint32_t stream, const EqSliderValues &sliders);
  // Band B takes EqVal - 10 dB; centre and bandwidth stay.
  void UpdateFX(int band, int eqVal);
  // Every band at the sliders' gains (on) or at 0 dB (off).
  void applyAll(const EqSliderValues &sliders);

 private:
  EqualiserAudio *audio_;
  bool on_ = false;
  std::array<std::uint32_t, kEqBandCount> fx_{};
};

// The effect calls of the loaded audio library.
EqualiserAudio &bassEqualiserAudio();

}  // namespace varelune::cdwindow
