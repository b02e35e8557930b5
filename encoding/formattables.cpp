/*
 * Holds the fixed tables behind every option box: the label it shows, the switches it sends and,
 * for the in-process encoders, a number. Each accessor returns a span over a constexpr array, and
 * entryAt is the one bounds check the builders use to turn a selected position into an entry.
 * Position 0 is the default entry; in several lists it sends the same as a later entry, e.g. "-b
 * 128" in the constant bit rates.
 */
#include "encoding/formattables.h"

namespace varelune::encoding {

namespace {

// No entry here sends a switch for the default, so no "-m" reaches the encoder; the others add
// "-m" with one letter.
constexpr OptionEntry kChannelModes[] = {
    {"預設值", ""},     {"立體聲", "-m s"}, {"聯合立體聲", "-m j"}, {"強制聯合立體聲", "-m f"},
    {"單聲道", "-m m"},
};

// The default sends "-b 128", the same as the "128 kbit" entry at position 12; there are 19
// entries, positions 0 to 18.
constexpr OptionEntry kConstantBitRates[] = {
    {"預設值", "-b 128"},   {"8 kbit", "-b 8"},     {"16 kbit", "-b 16"},   {"24 kbit", "-b 24"},
    {"32 kbit", "-b 32"},   {"40 kbit", "-b 40"},   {"48 kbit", "-b 48"},   {"56 kbit", "-b 56"},
    {"64 kbit", "-b 64"},   {"80 kbit", "-b 80"},   {"96 kbit", "-b 96"},   {"112 kbit", "-b 112"},
    {"128 kbit", "-b 128"}, {"144 kbit", "-b 144"}, {"160 kbit", "-b 160"}, {"192 kbit", "-b 192"},
    {"224 kbit", "-b 224"}, {"256 kbit", "-b 256"}, {"320 kbit", "-b 320"},
};

// MP3's column gives kHz and Ogg's gives Hz. The default sends nothing to MP3 but "--resample
// 44100" to Ogg, the same as position 8.
constexpr ResampleEntry kSampleRates[] = {
    {"預設值", "", "--resample 44100"},
    {"8 kHz", "--resample 8", "--resample 8000"},
    {"11.025 kHz", "--resample 11.025", "--resample 11025"},
    {"12 kHz", "--resample 12", "--resample 12000"},
    {"16 kHz", "--resample 16", "--resample 16000"},
    {"22.05 kHz", "--resample 22.05", "--resample 22050"},
    {"24 kHz", "--resample 24", "--resample 24000"},
    {"32 kHz", "--resample 32", "--resample 32000"},
    {"44.1 kHz", "--resample 44.1", "--resample 44100"},
    {"48 kHz", "--resample 48", "--resample 48000"},
};

// Added after the constant bit rate switch; the first entry sends nothing, so no VBR switches go
// out.
constexpr OptionEntry kMp3Vbr[] = {
    {"不使用 VBR", ""},
    {"8 kbit (VBR)", "-V 0 -B 8"},
    {"16 kbit (VBR)", "-V 0 -B 16"},
    {"24 kbit (VBR)", "-V 0 -B 24"},
    {"32 kbit (VBR)", "-V 0 -B 32"},
    {"40 kbit (VBR)", "-V 0 -B 40"},
    {"48 kbit (VBR)", "-V 0 -B 48"},
    {"56 kbit (VBR)", "-V 0 -B 56"},
    {"64 kbit (VBR)", "-V 0 -B 64"},
    {"80 kbit (VBR)", "-V 0 -B 80"},
    {"96 kbit (VBR)", "-V 0 -B 96"},
    {"112 kbit (VBR)", "-V 0 -B 112"},
    {"128 kbit (VBR)", "-V 0 -B 128"},
    {"144 kbit (VBR)", "-V 0 -B 144"},
    {"160 kbit (VBR)", "-V 0 -B 160"},
    {"192 kbit (VBR)", "-V 0 -B 192"},
    {"224 kbit (VBR)", "-V 0 -B 224"},
    {"256 kbit (VBR)", "-V 0 -B 256"},
    {"320 kbit (VBR)", "-V 0 -B 320"},
};

// The switch strings are empty because apeCompressionLevel reads value instead; positions 0 and 2
// both give 2000.
constexpr OptionEntry kApeLevels[] = {
    {"預設值", "", 2000}, {"快速", "", 1000}, {"正常", "", 2000},
    {"高", "", 3000},     {"最高", "", 4000},
};

// The default "-3" is the same as position 2.
constexpr OptionEntry kPacLevels[] = {
    {"預設值", "-3"}, {"快速", "-2"}, {"正常", "-3"}, {"高", "-4"}, {"最高", "-5"},
};

// Every entry repeats "--xlevel --overwrite" and varies only the quality number; the default
// equals position 4.
constexpr OptionEntry kMpcQualities[] = {
    {"預設值", "--quality 4 --xlevel --overwrite"},
    {"1 (低串流品質)", "--quality 1 --xlevel --overwrite"},
    {"2", "--quality 2 --xlevel --overwrite"},
    {"3", "--quality 3 --xlevel --overwrite"},
    {"4", "--quality 4 --xlevel --overwrite"},
    {"5", "--quality 5 --xlevel --overwrite"},
    {"6", "--quality 6 --xlevel --overwrite"},
    {"7", "--quality 7 --xlevel --overwrite"},
    {"8", "--quality 8 --xlevel --overwrite"},
    {"9", "--quality 9 --xlevel --overwrite"},
    {"10 (高串流品質)", "--quality 10 --xlevel --overwrite"},
};

// The labels show bit rates but the switches are "-q" levels, e.g. "128 kbps" sends "-q 4", the
// same as the default.
constexpr OptionEntry kOggQualities[] = {
    {"預設值", "-q 4"},   {"64 kbps", "-q 0"},  {"80 kbps", "-q 1"},  {"96 kbps", "-q 2"},
    {"112 kbps", "-q 3"}, {"128 kbps", "-q 4"}, {"180 kbps", "-q 5"}, {"212 kbps", "-q 6"},
    {"244 kbps", "-q 7"}, {"276 kbps", "-q 8"}, {"340 kbps", "-q 9"}, {"520 kbps", "-q 10"},
};

// "-V -f" is fixed and only the level varies; the default "-5" equals position 6.
constexpr OptionEntry kFlacLevels[] = {
    {"預設值", "-V -f -5"}, {"0 (低串流品質)", "-V -f -0"},
    {"1", "-V -f -1"},      {"2", "-V -f -2"},
    {"3", "-V -f -3"},      {"4", "-V -f -4"},
    {"5", "-V -f -5"},      {"6", "-V -f -6"},
    {"7", "-V -f -7"},      {"8 (高串流品質)", "-V -f -8"},
};

// Each AAC switch ends in the output switch; the quoted output follows it.
constexpr OptionEntry kAacQualities[] = {
    {"預設值", "-q 128 -o"},   {"8 kbit", "-q 8 -o"},     {"16 kbit", "-q 16 -o"},
    {"24 kbit", "-q 24 -o"},   {"32 kbit", "-q 32 -o"},   {"40 kbit", "-q 40 -o"},
    {"48 kbit", "-q 48 -o"},   {"56 kbit", "-q 56 -o"},   {"64 kbit", "-q 64 -o"},
    {"80 kbit", "-q 80 -o"},   {"96 kbit", "-q 96 -o"},   {"112 kbit", "-q 112 -o"},
    {"128 kbit", "-q 128 -o"}, {"144 kbit", "-q 144 -o"}, {"160 kbit", "-q 160 -o"},
    {"192 kbit", "-q 192 -o"}, {"224 kbit", "-q 224 -o"}, {"256 kbit", "-q 256 -o"},
    {"320 kbit", "-q 320 -o"}, {"360 kbit", "-q 360 -o"}, {"400 kbit", "-q 400 -o"},
    {"440 kbit", "-q 440 -o"}, {"460 kbit", "-q 460 -o"}, {"480 kbit", "-q 480 -o"},
    {"500 kbit", "-q 500 -o"},
};

// After the default come thirteen fast-quality entries (positions 1 to 13), then thirteen
// high-quality ones (14 to 26) whose switches end the rate in "x".
constexpr OptionEntry kWvBitRates[] = {
    {"預設值", "-h -y"},
    {"128 kbps 快速品質", "-hb128 -y"},
    {"144 kbps 快速品質", "-hb144 -y"},
    {"160 kbps 快速品質", "-hb160 -y"},
    {"192 kbps 快速品質", "-hb192 -y"},
    {"224 kbps 快速品質", "-hb224 -y"},
    {"256 kbps 快速品質", "-hb256 -y"},
    {"320 kbps 快速品質", "-hb320 -y"},
    {"352 kbps 快速品質", "-hb352 -y"},
    {"384 kbps 快速品質", "-hb384 -y"},
    {"416 kbps 快速品質", "-hb416 -y"},
    {"448 kbps 快速品質", "-hb448 -y"},
    {"480 kbps 快速品質", "-hb480 -y"},
    {"512 kbps 快速品質", "-hb512 -y"},
    {"128 kbps 高品質", "-hb128x -y"},
    {"144 kbps 高品質", "-hb144x -y"},
    {"160 kbps 高品質", "-hb160x -y"},
    {"192 kbps 高品質", "-hb192x -y"},
    {"224 kbps 高品質", "-hb224x -y"},
    {"256 kbps 高品質", "-hb256x -y"},
    {"320 kbps 高品質", "-hb320x -y"},
    {"352 kbps 高品質", "-b384x -y"},
    {"384 kbps 高品質", "-hb384x -y"},
    {"416 kbps 高品質", "-hb416x -y"},
    {"448 kbps 高品質", "-hb448x -y"},
    {"480 kbps 高品質", "-hb480x -y"},
    {"512 kbps 高品質", "-hb512x -y"},
};

// The default sends the same switches as "Normal" at position 2.
constexpr OptionEntry kOfrModes[] = {
    {"預設值", "--encode --mode normal --overwrite"},
    {"Fast", "--encode --mode fast --overwrite"},
    {"Normal", "--encode --mode normal --overwrite"},
    {"High", "--encode --mode high --overwrite"},
    {"Extra", "--encode --mode extra --overwrite"},
    {"Best", "--encode --mode best --overwrite"},
    {"HighNew", "--encode --mode highnew --overwrite"},
    {"ExtraNew", "--encode --mode extranew --overwrite"},
    {"BestNew", "--encode --mode bestnew --overwrite"},
};

// The WMA list shows the texts of ComWav2.
constexpr OptionEntry kWmaBitRates[] = {
    {"預設值", "", 128000},   {"8 kbit", "", 8000},     {"16 kbit", "", 16000},
    {"24 kbit", "", 24000},   {"32 kbit", "", 32000},   {"40 kbit", "", 40000},
    {"48 kbit", "", 48000},   {"56 kbit", "", 56000},   {"64 kbit", "", 64000},
    {"80 kbit", "", 80000},   {"96 kbit", "", 96000},   {"112 kbit", "", 112000},
    {"128 kbit", "", 128000}, {"144 kbit", "", 144000}, {"160 kbit", "", 160000},
    {"192 kbit", "", 192000}, {"224 kbit", "", 224000}, {"256 kbit", "", 256000},
    {"320 kbit", "", 320000},
};

}  // namespace

// The arrays are constexpr with static storage, so the returned spans stay valid for the whole
// run.
OptionList channelModes() {
  return kChannelModes;
}
OptionList constantBitRates() {
  return kConstantBitRates;
}
std::span<const ResampleEntry> sampleRates() {
  return kSampleRates;
}
OptionList mp3VbrList() {
  return kMp3Vbr;
}
OptionList apeLevelList() {
  return kApeLevels;
}
OptionList pacLevelList() {
  return kPacLevels;
}
OptionList mpcQualityList() {
  return kMpcQualities;
}
OptionList oggQualityList() {
  return kOggQualities;
}
OptionList flacLevelList() {
  return kFlacLevels;
}
OptionList aacQualityList() {
  return kAacQualities;
}
OptionList wvBitRateList() {
  return kWvBitRates;
}
OptionList ofrModeList() {
  return kOfrModes;
}
OptionList wmaBitRateList() {
  return kWmaBitRates;
}

const OptionEntry *entryAt(OptionList list, int position) {
  // A negative position, such as -1 for no selection, or one past the end, such as 19 in the
  // 19-entry bit rate list, gives nullptr.
  if (position < 0 || position >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(position)];
}

}  // namespace varelune::encoding
