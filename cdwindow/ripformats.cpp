#include "cdwindow/ripformats.h"

#include "cdwindow/ripcommandlines.h"

#include <vector>

namespace varelune::cdwindow {

namespace {

namespace options = encoding;

// ComWav0 shows the main window's constant bit rates and sends their
// switches; ComWav4 shows the same texts and sends the matching entry of
// the main window's VBR list ("預設值": a 128 kbit maximum).
std::vector<BitRateEntry> makeBitRates() {
  const options::OptionList constant = options::constantBitRates();
  const options::OptionList variable = options::mp3VbrList();
  std::vector<BitRateEntry> rates;
  for (std::size_t i = 0; i < constant.size() && i < variable.size(); ++i)
    rates.push_back(
        {constant[i].label, constant[i].arguments, i == 0 ? "-V 0 -B 128" : variable[i].arguments});
  return rates;
}

// The main window's sample rates, but for one text: the CD window's entry
// for 44.1 kHz has always read "41.1 kHz" (it sends 44.1 kHz all the same).
constexpr std::size_t k44100Position = 8;
std::vector<SampleRateEntry> makeSampleRates() {
  std::vector<SampleRateEntry> rates;
  for (const options::ResampleEntry &rate : options::sampleRates())
    rates.push_back({rate.label, rate.mp3Arguments, rate.oggArguments});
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

constexpr unsigned label(int n) {
  return 1u << n;
}
constexpr RipPanel kNoOptions{};
constexpr RipPanel kMp3Panel{.labels = label(2) | label(3) | label(4) | label(5) | label(6),
                             .modeButtons = true,
                             .speed = true,
                             .bitRate = true,
                             .main = true,
                             .sampleRate = true,
                             .quality = true,
                             .maximumBitRate = true,
                             .mp3Flags = true,
                             .id3 = true};
constexpr RipPanel kOggPanel{.labels = label(4) | label(5), .main = true, .sampleRate = true};
constexpr RipPanel kMainOnly{.labels = label(4), .main = true};
constexpr RipPanel kWmaPanel{.labels = label(4), .main = true, .wmaButton = true};

const RipTarget kTargets[] = {
    {"CD 音軌轉換成 WAV 格式 ( CD > Wav )", ".wav", RipKind::Wav, kNoOptions, {}, nullptr},
    {"CD 音軌轉換成 MP3 格式 ( CD > Mp3 )", ".mp3", RipKind::Piped, kMp3Panel,
     options::channelModes(), mp3RipCommandLine},
    {"CD 音軌轉換成 OGG 格式 ( CD > Ogg )", ".Ogg", RipKind::Piped, kOggPanel, kOggQualities,
     oggRipCommandLine},
    {"CD 音軌轉換成 APE 格式 ( CD > Wav > Ape )", ".Ape", RipKind::Ape, kMainOnly, kApeLevels,
     nullptr},
    {"CD 音軌轉換成 MPC 格式 ( CD > Mpc )", ".Mpc", RipKind::Piped, kMainOnly,
     options::mpcQualityList(), mpcRipCommandLine},
    {"CD 音軌轉換成 FLAC 格式 ( CD > Flac )", ".Flac", RipKind::Piped, kMainOnly, kFlacLevels,
     flacRipCommandLine},
    {"CD 音軌轉換成 AAC 格式 ( CD > Aac )", ".Aac", RipKind::Piped, kMainOnly,
     options::aacQualityList(), faacRipCommandLine},
    {"CD 音軌轉換成 WV 格式 ( CD > Wav > Wv )", ".Wv", RipKind::WavProgram, kMainOnly, kWvModes,
     wvRipCommandLine},
    {"CD 音軌轉換成 TTA 格式 ( CD > Wav > Tta )",
     ".Tta",
     RipKind::WavProgram,
     kNoOptions,
     {},
     ttaRipCommandLine},
    {"CD 音軌轉換成 WMA 格式 ( CD > Wma )", ".Wma", RipKind::Wma, kWmaPanel,
     options::wmaBitRateList(), nullptr},
    {"CD 音軌轉換成 MP4 格式 ( CD > Mp4 )", ".Mp4", RipKind::Piped, kMainOnly,
     options::aacQualityList(), faacRipCommandLine},
    {"CD 音軌轉換成 M4A 格式 ( CD > M4a )", ".M4a", RipKind::Piped, kMainOnly,
     options::aacQualityList(), faacRipCommandLine},
    {"CD 音軌轉換成 SHN 格式 ( CD > Shn )",
     ".Shn",
     RipKind::Piped,
     kNoOptions,
     {},
     shnRipCommandLine},
    {"CD 音軌轉換成 PAC 格式 ( CD > Wav > Pac )", ".Pac", RipKind::WavProgram, kMainOnly,
     kApeLevels, pacRipCommandLine},
};

}  // namespace

std::span<const RipTarget> ripTargets() {
  return kTargets;
}

const RipTarget *ripTarget(int position) {
  if (position < 0 || position >= static_cast<int>(std::size(kTargets))) return nullptr;
  return &kTargets[position];
}

std::span<const BitRateEntry> ripBitRates() {
  static const std::vector<BitRateEntry> rates = makeBitRates();
  return rates;
}
std::span<const SampleRateEntry> ripSampleRates() {
  static const std::vector<SampleRateEntry> rates = makeSampleRates();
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

const RipOptionEntry *ripEntry(RipOptionList list, int position) {
  if (position < 0 || position >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(position)];
}

RipPanel ripPanel(const RipTarget &target, bool variableBitRate) {
  RipPanel panel = target.panel;
  panel.maximumBitRate = panel.maximumBitRate && variableBitRate;
  return panel;
}

}  // namespace varelune::cdwindow
