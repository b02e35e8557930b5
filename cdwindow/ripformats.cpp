#include "cdwindow/ripformats.h"

#include "cdwindow/ripcommandlines.h"

namespace varelune::cdwindow {

namespace {

constexpr BitRateEntry kBitRates[] = {
    {"預設值", "-b 128", "-V 0 -B 128"},   {"8 kbit", "-b 8", "-V 0 -B 8"},
    {"16 kbit", "-b 16", "-V 0 -B 16"},    {"24 kbit", "-b 24", "-V 0 -B 24"},
    {"32 kbit", "-b 32", "-V 0 -B 32"},    {"40 kbit", "-b 40", "-V 0 -B 40"},
    {"48 kbit", "-b 48", "-V 0 -B 48"},    {"56 kbit", "-b 56", "-V 0 -B 56"},
    {"64 kbit", "-b 64", "-V 0 -B 64"},    {"80 kbit", "-b 80", "-V 0 -B 80"},
    {"96 kbit", "-b 96", "-V 0 -B 96"},    {"112 kbit", "-b 112", "-V 0 -B 112"},
    {"128 kbit", "-b 128", "-V 0 -B 128"}, {"144 kbit", "-b 144", "-V 0 -B 144"},
    {"160 kbit", "-b 160", "-V 0 -B 160"}, {"192 kbit", "-b 192", "-V 0 -B 192"},
    {"224 kbit", "-b 224", "-V 0 -B 224"}, {"256 kbit", "-b 256", "-V 0 -B 256"},
    {"320 kbit", "-b 320", "-V 0 -B 320"},
};

// "41.1 kHz" is how the entry has always read; it sends 44.1 kHz.
constexpr SampleRateEntry kSampleRates[] = {
    {"預設值", "", "--resample 44100"},
    {"8 kHz", "--resample 8", "--resample 8000"},
    {"11.025 kHz", "--resample 11.025", "--resample 11025"},
    {"12 kHz", "--resample 12", "--resample 12000"},
    {"16 kHz", "--resample 16", "--resample 16000"},
    {"22.05 kHz", "--resample 22.05", "--resample 22050"},
    {"24 kHz", "--resample 24", "--resample 24000"},
    {"32 kHz", "--resample 32", "--resample 32000"},
    {"41.1 kHz", "--resample 44.1", "--resample 44100"},
    {"48 kHz", "--resample 48", "--resample 48000"},
};

constexpr RipOptionEntry kQualities[] = {
    {"預設值", ""}, {"1 ( 最高 )", "-q 0"}, {"2", "-q 1"},           {"3", "-q 2"},
    {"4", "-q 3"},  {"5", "-q 4"},          {"6", "-q 5"},           {"7", "-q 6"},
    {"8", "-q 7"},  {"9", "-q 8"},          {"10 ( 最低 )", "-q 9"},
};

constexpr RipOptionEntry kSpeeds[] = {
    {"預設值", ""}, {"快速壓縮模式", "-f"}, {"高品質壓縮模式", "-h"}};

constexpr RipOptionEntry kMp3ChannelModes[] = {
    {"預設值", ""},     {"立體聲", "-m s"}, {"聯合立體聲", "-m j"}, {"強制聯合立體聲", "-m f"},
    {"單聲道", "-m m"},
};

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

#define VARELUNE_MPC(n) "--quality " #n " --xlevel --overwrite"
constexpr RipOptionEntry kMpcQualities[] = {
    {"預設值", VARELUNE_MPC(4)},
    {"1 (低串流品質)", VARELUNE_MPC(1)},
    {"2", VARELUNE_MPC(2)},
    {"3", VARELUNE_MPC(3)},
    {"4", VARELUNE_MPC(4)},
    {"5", VARELUNE_MPC(5)},
    {"6", VARELUNE_MPC(6)},
    {"7", VARELUNE_MPC(7)},
    {"8", VARELUNE_MPC(8)},
    {"9", VARELUNE_MPC(9)},
    {"10 (高串流品質)", VARELUNE_MPC(10)},
};
#undef VARELUNE_MPC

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

// "352 kbps 高品質" asks for 352 kbit in high mode like its neighbours (it
// once sent 384 without the hybrid letter).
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
    {"352 kbps 高品質", "-hb352x -m -y"},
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
constexpr RipPanel kMp3Panel{label(2) | label(3) | label(4) | label(5) | label(6), true, true,
                             true};
constexpr RipPanel kOggPanel{label(4) | label(5), false, true, true};
constexpr RipPanel kMainOnly{label(4), false, false, true};

const RipTarget kTargets[] = {
    {"CD 音軌轉換成 WAV 格式 ( CD > Wav )", ".wav", RipKind::Wav, kNoOptions, {}, nullptr},
    {"CD 音軌轉換成 MP3 格式 ( CD > Mp3 )", ".mp3", RipKind::Piped, kMp3Panel, kMp3ChannelModes,
     mp3RipCommandLine},
    {"CD 音軌轉換成 OGG 格式 ( CD > Ogg )", ".Ogg", RipKind::Piped, kOggPanel, kOggQualities,
     oggRipCommandLine},
    {"CD 音軌轉換成 APE 格式 ( CD > Wav > Ape )", ".Ape", RipKind::Ape, kMainOnly, kApeLevels,
     nullptr},
    {"CD 音軌轉換成 MPC 格式 ( CD > Mpc )", ".Mpc", RipKind::Piped, kMainOnly, kMpcQualities,
     mpcRipCommandLine},
    {"CD 音軌轉換成 FLAC 格式 ( CD > Flac )", ".Flac", RipKind::Piped, kMainOnly, kFlacLevels,
     flacRipCommandLine},
    {"CD 音軌轉換成 AAC 格式 ( CD > Aac )", ".Aac", RipKind::Piped, kMainOnly,
     mainwindow::aacQualityList(), faacRipCommandLine},
    {"CD 音軌轉換成 WV 格式 ( CD > Wav > Wv )", ".Wv", RipKind::WavProgram, kMainOnly, kWvModes,
     wvRipCommandLine},
    {"CD 音軌轉換成 TTA 格式 ( CD > Wav > Tta )",
     ".Tta",
     RipKind::WavProgram,
     kNoOptions,
     {},
     ttaRipCommandLine},
    {"CD 音軌轉換成 WMA 格式 ( CD > Wma )", ".Wma", RipKind::Wma, kMainOnly,
     mainwindow::wmaBitRateList(), nullptr},
    {"CD 音軌轉換成 MP4 格式 ( CD > Mp4 )", ".Mp4", RipKind::Piped, kMainOnly,
     mainwindow::aacQualityList(), faacRipCommandLine},
    {"CD 音軌轉換成 M4A 格式 ( CD > M4a )", ".M4a", RipKind::Piped, kMainOnly,
     mainwindow::aacQualityList(), faacRipCommandLine},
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
  return kBitRates;
}
std::span<const SampleRateEntry> ripSampleRates() {
  return kSampleRates;
}
RipOptionList ripQualities() {
  return kQualities;
}
RipOptionList ripSpeeds() {
  return kSpeeds;
}
RipOptionList ripMp3ChannelModes() {
  return kMp3ChannelModes;
}
RipOptionList ripOggQualities() {
  return kOggQualities;
}
RipOptionList ripApeLevels() {
  return kApeLevels;
}
RipOptionList ripMpcQualities() {
  return kMpcQualities;
}
RipOptionList ripFlacLevels() {
  return kFlacLevels;
}
RipOptionList ripAacBitRates() {
  return mainwindow::aacQualityList();
}
RipOptionList ripWvModes() {
  return kWvModes;
}
RipOptionList ripWmaBitRates() {
  return mainwindow::wmaBitRateList();
}

const RipOptionEntry *ripEntry(RipOptionList list, int position) {
  if (position < 0 || position >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(position)];
}

PanelState panelState(const RipTarget &target, bool variableBitRate) {
  PanelState state;
  for (int n = 2; n <= 6; ++n) state.labels[n] = (target.panel.labels & label(n)) != 0;
  const bool mp3 = target.panel.mp3;
  state.modeButtons = mp3;
  state.speed = mp3;
  state.bitRate = mp3;
  state.quality = mp3;
  state.maximumBitRate = mp3 && variableBitRate;
  state.mp3Flags = mp3;
  state.id3 = mp3;
  state.main = target.panel.main;
  state.sampleRate = target.panel.sampleRate;
  state.wmaButton = target.kind == RipKind::Wma;
  return state;
}

}  // namespace varelune::cdwindow
