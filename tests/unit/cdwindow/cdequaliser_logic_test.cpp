#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cdwindow/cdequaliser_logic.h"
#include "tests/unit/cdwindow/fake_equaliser_audio.h"

using namespace varelune::cdwindow;

namespace {

EqSliderValues preset(const char *name) {
  for (const EqPreset &p : eqPresets())
    if (QString::fromLatin1(p.name) == QString::fromLatin1(name)) return p.values;
  ADD_FAILURE() << "no preset " << name;
  return {};
}

std::array<float, kEqBandCount> gains(const Equaliser &eq, FakeEqualiserAudio &audio) {
  std::array<float, kEqBandCount> result{};
  for (int b = 0; b < kEqBandCount; ++b) {
    EqParameters p;
    EXPECT_TRUE(audio.getParameters(eq.effects()[b], &p)) << "band " << b;
    result[b] = p.gain;
  }
  return result;
}

// Every preset is a setting the band sliders can show, under a name of its
// own; the first is the flat one the default button chooses.
TEST(CdEqualiserLogic, EveryPresetFitsTheSliders) {
  const auto &presets = eqPresets();
  std::set<QString> names;
  for (const EqPreset &p : presets) {
    const QString name = QString::fromLatin1(p.name);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(names.insert(name).second) << p.name << " twice";
    for (int v : p.values) {
      EXPECT_GE(v, 0) << p.name;
      EXPECT_LE(v, 2 * kEqFlatValue) << p.name;
    }
  }
  EqSliderValues flat;
  flat.fill(kEqFlatValue);
  EXPECT_EQ(presets[0].values, flat);
}

TEST(CdEqualiserLogic, TenEffectsPerStreamWithTheBandTable) {
  FakeEqualiserAudio audio;
  Equaliser eq(&audio);
  eq.SetFX(7, preset("Rock"));
  EXPECT_EQ(audio.effectsOn(7), 10);
  for (int b = 0; b < kEqBandCount; ++b) {
    EqParameters p;
    ASSERT_TRUE(audio.getParameters(eq.effects()[b], &p));
    EXPECT_FLOAT_EQ(p.centre, kEqBandCentres[b]);
    EXPECT_FLOAT_EQ(p.bandwidth, 18);
    EXPECT_FLOAT_EQ(p.gain, 0) << "off: flat whatever the sliders show";
  }
  // A new stream gets ten new effects of its own.
  eq.SetFX(8, preset("Rock"));
  EXPECT_EQ(audio.effectsOn(8), 10);
  EXPECT_EQ(audio.effectsOn(7), 10);
  EXPECT_EQ(audio.streamOf[eq.effects()[0]], 8u);
}

TEST(CdEqualiserLogic, OnTakesTheSlidersOffIsFlat) {
  FakeEqualiserAudio audio;
  Equaliser eq(&audio);
  eq.SetFX(7, preset("Default"));
  eq.setOn(true);
  eq.applyAll(preset("Rock"));
  const std::array<float, kEqBandCount> rock = {4, 2, -2, -4, -2, 2, 4, 6, 6, 6};
  EXPECT_EQ(gains(eq, audio), rock);

  // A new track while on gets the sliders' gains at once.
  eq.SetFX(8, preset("Rock"));
  EXPECT_EQ(gains(eq, audio), rock);

  eq.setOn(false);
  eq.applyAll(preset("Rock"));
  EXPECT_EQ(gains(eq, audio), (std::array<float, kEqBandCount>{}));
  // Centres and bandwidths stay through gain changes.
  EqParameters p;
  ASSERT_TRUE(audio.getParameters(eq.effects()[9], &p));
  EXPECT_FLOAT_EQ(p.centre, 12000);
  EXPECT_FLOAT_EQ(p.bandwidth, 18);
}

TEST(CdEqualiserLogic, UpdateWithoutAStreamOrOutOfRangeDoesNothing) {
  FakeEqualiserAudio audio;
  Equaliser eq(&audio);
  eq.setOn(true);
  eq.SetFX(0, preset("Rock"));  // no stream: no effect is made
  EXPECT_TRUE(audio.parameters.empty());
  eq.UpdateFX(3, 20);
  EXPECT_TRUE(audio.parameters.empty());

  eq.SetFX(5, preset("Default"));
  eq.UpdateFX(-1, 20);
  eq.UpdateFX(10, 20);
  EXPECT_EQ(gains(eq, audio), (std::array<float, kEqBandCount>{}));
  eq.UpdateFX(9, 0);
  EXPECT_FLOAT_EQ(gains(eq, audio)[9], -10);
}

}  // namespace
