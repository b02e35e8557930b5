#include "cdwindow/ripoptionlists.h"

#include <vector>

namespace varelune::cdwindow {

namespace {

namespace options = encoding;

// ComWav4 shows the main window's constant bit rates and sends the matching
// entry of the main window's VBR list ("預設值": a 128 kbit maximum).
std::vector<RipOptionEntry> makeMaximumBitRates() {
  const options::OptionList constant = options::constantBitRates();
  const options::OptionList variable = options::mp3VbrList();
  std::vector<RipOptionEntry> rates;
  for (std::size_t i = 0; i < constant.size() && i < variable.size(); ++i)
    rates.push_back({constant[i].label, i == 0 ? "-V 0 -B 128" : variable[i].arguments});
  return rates;
}

// The main window's sample rates, but for one text: the CD window's entry
// for 44.1 kHz has always read "41.1 kHz" (it sends 44.1 kHz all the same).
constexpr std::size_t k44100Position = 8;
std::vector<options::ResampleEntry> makeSampleRates() {
  const auto main = options::sampleRates();
  std::vector<options::ResampleEntry> rates(main.begin(), main.end());
  if (rates.size() > k44100Position) rates[k44100Position].label = "41.1 kHz";
  return rates;
}

constexpr RipOptionEntry kQualities[] = {
    {"預設值", ""}, {"1 ( 最高 )", "-q 0"}, {"2", "-q 1"},           {"3", "-q 2"},
    {"4", "-q 3"},  {"5", "-q 4"},          {"6", "-q 5"},           {"7", "-q 6"},
    {"8", "-q 7"},  {"9", "-q 8"},          {"10 ( 最低 )", "-q 9"},
};

constexpr RipOptionEntry kSpeeds[] = {
    {"預設值", ""}, {"快速壓縮模式", "-f"}, {"高品質壓縮模式", "-h"}};

constexpr RipOptionEntry kOggQualities[] = {
    {"預設值", "-q 4"},    {"44 kbps", "-q -1"}, {"64 kbps", "-q 0"},  {"80 kbps", "-q 1"},
    {"96 kbps", "-q 2"},   {"112 kbps", "-q 3"}, {"128 kbps", "-q 4"}, {"180 kbps", "-q 5"},
    {"212 kbps", "-q 6"},  {"244 kbps", "-q 7"}, {"276 kbps", "-q 8"}, {"340 kbps", "-q 9"},
    {"500 kbps", "-q 10"},
};

// APE takes the level, PAC the switch of the same entry.
constexpr RipOptionEntry kApeLevels[] = {
    {"預設值", "-3", 2000}, {"收音機音質", "-2", 1000}, {"MP3 音質", "-3", 2000},
    {"高音質", "-4", 3000}, {"最高音質", "-5", 4000},
};

constexpr RipOptionEntry kFlacLevels[] = {
    {"預設值", "-V -f -5"},
    {"1 (低串流品質)", "-V -f -0"},
    {"2", "-V -f -1"},
    {"3", "-V -f -2"},
    {"4", "-V -f -3"},
    {"5", "-V -f -4"},
    {"6", "-V -f -5"},
    {"7", "-V -f -6"},
    {"8 (高串流品質)", "-V -f -7"},
};

// "352 kbps 高品質" sends 384 kbit without the h, as the main window's
// WavPack list does: both windows give one entry one command line.
constexpr RipOptionEntry kWvModes[] = {
    {"預設值", "-h -m -y"},
    {"128 kbps 快速品質", "-hb128 -m -y"},
    {"144 kbps 快速品質", "-hb144 -m -y"},
    {"160 kbps 快速品質", "-hb160 -m -y"},
    {"192 kbps 快速品質", "-hb192 -m -y"},
    {"224 kbps 快速品質", "-hb224 -m -y"},
    {"256 kbps 快速品質", "-hb256 -m -y"},
    {"320 kbps 快速品質", "-hb320 -m -y"},
    {"352 kbps 快速品質", "-hb352 -m -y"},
    {"384 kbps 快速品質", "-hb384 -m -y"},
    {"416 kbps 快速品質", "-hb416 -m -y"},
    {"448 kbps 快速品質", "-hb448 -m -y"},
    {"480 kbps 快速品質", "-hb480 -m -y"},
    {"512 kbps 快速品質", "-hb512 -m -y"},
    {"128 kbps 高品質", "-hb128x -m -y"},
    {"144 kbps 高品質", "-hb144x -m -y"},
    {"160 kbps 高品質", "-hb160x -m -y"},
    {"192 kbps 高品質", "-hb192x -m -y"},
    {"224 kbps 高品質", "-hb224x -m -y"},
    {"256 kbps 高品質", "-hb256x -m -y"},
    {"320 kbps 高品質", "-hb320x -m -y"},
    {"352 kbps 高品質", "-b384x -m -y"},
    {"384 kbps 高品質", "-hb384x -m -y"},
    {"416 kbps 高品質", "-hb416x -m -y"},
    {"448 kbps 高品質", "-hb448x -m -y"},
    {"480 kbps 高品質", "-hb480x -m -y"},
    {"512 kbps 高品質", "-hb512x -m -y"},
};

}  // namespace

RipOptionList ripBitRates() {
  return options::constantBitRates();
}
RipOptionList ripMaximumBitRates() {
  static const std::vector<RipOptionEntry> rates = makeMaximumBitRates();
  return rates;
}
std::span<const encoding::ResampleEntry> ripSampleRates() {
  static const std::vector<options::ResampleEntry> rates = makeSampleRates();
  return rates;
}
RipOptionList ripQualities() {
  return kQualities;
}
RipOptionList ripSpeeds() {
  return kSpeeds;
}
RipOptionList ripMp3ChannelModes() {
  return options::channelModes();
}
RipOptionList ripOggQualities() {
  return kOggQualities;
}
RipOptionList ripApeLevels() {
  return kApeLevels;
}
RipOptionList ripMpcQualities() {
  return options::mpcQualityList();
}
RipOptionList ripFlacLevels() {
  return kFlacLevels;
}
RipOptionList ripAacBitRates() {
  return options::aacQualityList();
}
RipOptionList ripWvModes() {
  return kWvModes;
}
RipOptionList ripWmaBitRates() {
  return options::wmaBitRateList();
}

}  // namespace varelune::cdwindow
