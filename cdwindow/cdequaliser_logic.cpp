/*
 * Holds the eighteen equaliser presets and the Equaliser's per-stream effects, backed by the audio
 * library through EqualiserAudio. SetFX puts ten parametric effects on a stream and keeps their
 * handles in fx_. UpdateFX reads one effect's parameters back and rewrites only its gain. applyAll
 * sets all ten gains from the on flag, which lives in the Equaliser rather than in a stream.
 * Without the library, the calls return 0 or false, so every later step does nothing.
 */
#include "cdwindow/cdequaliser_logic.h"

#include "common/modbass.h"

namespace varelune::cdwindow {

// Values are slider positions where 10 is 0 dB, so Full Bass's first band of 17 gives +7 dB.
const std::array<EqPreset, 18> &eqPresets() {
  static const std::array<EqPreset, 18> presets = {{
      {"Default", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
      {"Classical", {10, 10, 10, 10, 10, 10, 6, 6, 6, 5}},
      {"Club", {10, 10, 12, 14, 14, 14, 12, 10, 10, 10}},
      {"Dance", {17, 15, 13, 10, 10, 8, 6, 6, 10, 10}},
      {"Full Bass", {17, 17, 17, 16, 14, 8, 6, 4, 3, 3}},
      {"Full Bass & Treble", {14, 13, 10, 6, 8, 10, 12, 16, 18, 18}},
      {"Full Treble", {4, 4, 4, 8, 12, 16, 18, 18, 18, 19}},
      {"Laptop Speaker", {13, 17, 13, 7, 8, 11, 14, 16, 17, 18}},
      {"Large hall", {16, 16, 13, 13, 10, 7, 7, 7, 10, 10}},
      {"Live", {8, 10, 12, 13, 14, 14, 13, 12, 11, 10}},
      {"Party", {14, 14, 10, 10, 10, 10, 10, 10, 14, 14}},
      {"Pop", {7, 12, 13, 14, 12, 8, 7, 7, 7, 7}},
      {"Reggae", {10, 10, 9, 7, 10, 12, 12, 10, 10, 10}},
      {"Rock", {14, 12, 8, 6, 8, 12, 14, 16, 16, 16}},
      {"Ska", {8, 6, 6, 9, 12, 14, 16, 17, 17, 16}},
      {"Soft", {12, 10, 8, 7, 8, 12, 14, 15, 16, 17}},
      {"Soft Rock", {11, 11, 10, 9, 8, 7, 8, 9, 11, 13}},
      {"Techno", {14, 12, 10, 7, 8, 10, 13, 15, 14, 13}},
  }};
  return presets;
}

// fx_ is overwritten with the new stream's handles. A band whose addEffect returned 0 stays inert,
// because the later calls refuse fx 0.
void Equaliser::SetFX(std::uint32_t stream, const EqSliderValues &sliders) {
  for (int b = 0; b < kEqBandCount; ++b) {
    fx_[b] = audio_->addEffect(stream);
    audio_->setParameters(fx_[b], EqParameters{kEqBandCentres[b], kEqBandwidth, 0});
    UpdateFX(b, on_ ? sliders[b] : kEqFlatValue);
  }
}

void Equaliser::UpdateFX(int band, int eqVal) {
  // Any index outside 0..9 is ignored.
  if (band < 0 || band >= kEqBandCount) return;
  // Without an effect (no stream yet) there is nothing to act on.
  EqParameters parameters;
  // Reading back keeps the centre and bandwidth the library holds; this fails on fx 0.
  if (!audio_->getParameters(fx_[band], &parameters)) return;
  // For example, eqVal 4 gives -6 dB.
  parameters.gain = eqGainForValue(eqVal);
  audio_->setParameters(fx_[band], parameters);
}

void Equaliser::applyAll(const EqSliderValues &sliders) {
  // While off, every band goes to 10 (0 dB), but the slider values are untouched, so switching on
  // restores them.
  for (int b = 0; b < kEqBandCount; ++b) UpdateFX(b, on_ ? sliders[b] : kEqFlatValue);
}

namespace {

class BassEqualiserAudio : public EqualiserAudio {
 public:
  std::uint32_t addEffect(std::uint32_t stream) override {
    if (!bassLibrariesLoaded()) return 0;
    return bass().BASS_ChannelSetFX(stream, BASS_FX_PARAMEQ, 1);
  }
  bool getParameters(std::uint32_t fx, EqParameters *parameters) override {
    // fx 0 means no effect was set, so there is nothing to query.
    if (!bassLibrariesLoaded() || fx == 0) return false;
    BASS_FXPARAMEQ record{};
    if (!bass().BASS_FXGetParameters(fx, &record)) return false;
    *parameters = EqParameters{record.fCenter, record.fBandwidth, record.fGain};
    return true;
  }
  bool setParameters(std::uint32_t fx, const EqParameters &parameters) override {
    if (!bassLibrariesLoaded() || fx == 0) return false;
    // Built in the record's field order: centre, bandwidth, gain.
    const BASS_FXPARAMEQ record{parameters.centre, parameters.bandwidth, parameters.gain};
    return bass().BASS_FXSetParameters(fx, &record) != 0;
  }
};

}  // namespace

// One instance, made on first call and shared for the rest of the run.
EqualiserAudio &bassEqualiserAudio() {
  static BassEqualiserAudio audio;
  return audio;
}

}  // namespace varelune::cdwindow
