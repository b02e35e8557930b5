#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cdwindow/cdequaliser_logic.h"
#include "tests/unit/cdwindow/fake_equaliser_audio.h"

using namespace varelune::cd;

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

TEST(CdEqualiserLogic, PresetTable) {
  const auto &presets = eqPresets();
  const char *names[] = {
      "Default",     "Classical",      "Club",       "Dance", "Full Bass", "Full Bass & Treble",
      "Full Treble", "Laptop Speaker", "Large hall", "Live",  "Party",     "Pop",
      "Reggae",      "Rock",           "Ska",        "Soft",  "Soft Rock", "Techno"};
  ASSERT_EQ(presets.size(), std::size(names));
  for (std::size_t i = 0; i < presets.size(); ++i) {
    EXPECT_STREQ(presets[i].name, names[i]);
    for (int v : presets[i].values) {
      EXPECT_GE(v, 0) << names[i];
      EXPECT_LE(v, 20) << names[i];
    }
  }
  EXPECT_EQ(presets[0].values, (EqSliderValues{10, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
  EXPECT_EQ(preset("Rock"), (EqSliderValues{14, 12, 8, 6, 8, 12, 14, 16, 16, 16}));
  EXPECT_EQ(preset("Techno"), (EqSliderValues{14, 12, 10, 7, 8, 10, 13, 15, 14, 13}));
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
