/*
 * Holds the table of rip targets that the target box's position indexes. Each row gives a caption,
 * extension, kind, option panel, main option list and command-line maker. The lookups bounds-check
 * that position. ripPanel narrows a panel to the current variable-bit-rate setting, and
 * ripCommandLine hands the options to the target's maker.
 */
#include "cdwindow/ripformats.h"

#include "cdwindow/ripcommandlines.h"
#include "platform/shell/commandline.h"

namespace varelune::cdwindow {

namespace {

// One bit per label: label(2) | label(4) is 4 + 16 = 20.
constexpr unsigned label(int n) {
  return 1u << n;
}
constexpr RipPanel kNoOptions{};
// Fields that are not named keep their defaults, so kNoOptions shows nothing. The MP3 panel is the
// only one with the maximum bit rate, flags and ID3 box.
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

// Order matters: options.target is the index into this table, so inserting a row changes what
// every later index means. Wav, Ape and Wma have no maker, since they are written in-process. Each
// extension goes into file names exactly as written, and the ID3 writer matches only the
// lower-case ".mp3".
const RipTarget kTargets[] = {
    {"CD 音軌轉換成 WAV 格式 ( CD > Wav )", ".wav", RipKind::Wav, kNoOptions, {}, nullptr},
    {"CD 音軌轉換成 MP3 格式 ( CD > Mp3 )", ".mp3", RipKind::Piped, kMp3Panel, ripMp3ChannelModes(),
     mp3RipCommandLine},
    {"CD 音軌轉換成 OGG 格式 ( CD > Ogg )", ".Ogg", RipKind::Piped, kOggPanel, ripOggQualities(),
     oggRipCommandLine},
    {"CD 音軌轉換成 APE 格式 ( CD > Wav > Ape )", ".Ape", RipKind::Ape, kMainOnly, ripApeLevels(),
     nullptr},
    {"CD 音軌轉換成 MPC 格式 ( CD > Mpc )", ".Mpc", RipKind::Piped, kMainOnly, ripMpcQualities(),
     mpcRipCommandLine},
    {"CD 音軌轉換成 FLAC 格式 ( CD > Flac )", ".Flac", RipKind::Piped, kMainOnly, ripFlacLevels(),
     flacRipCommandLine},
    {"CD 音軌轉換成 AAC 格式 ( CD > Aac )", ".Aac", RipKind::Piped, kMainOnly, ripAacBitRates(),
     faacRipCommandLine},
    {"CD 音軌轉換成 WV 格式 ( CD > Wav > Wv )", ".Wv", RipKind::WavProgram, kMainOnly, ripWvModes(),
     wvRipCommandLine},
    {"CD 音軌轉換成 TTA 格式 ( CD > Wav > Tta )",
     ".Tta",
     RipKind::WavProgram,
     kNoOptions,
     {},
     ttaRipCommandLine},
    {"CD 音軌轉換成 WMA 格式 ( CD > Wma )", ".Wma", RipKind::Wma, kWmaPanel, ripWmaBitRates(),
     nullptr},
    {"CD 音軌轉換成 MP4 格式 ( CD > Mp4 )", ".Mp4", RipKind::Piped, kMainOnly, ripAacBitRates(),
     faacRipCommandLine},
    {"CD 音軌轉換成 M4A 格式 ( CD > M4a )", ".M4a", RipKind::Piped, kMainOnly, ripAacBitRates(),
     faacRipCommandLine},
    {"CD 音軌轉換成 SHN 格式 ( CD > Shn )",
     ".Shn",
     RipKind::Piped,
     kNoOptions,
     {},
     shnRipCommandLine},
    {"CD 音軌轉換成 PAC 格式 ( CD > Wav > Pac )", ".Pac", RipKind::WavProgram, kMainOnly,
     ripApeLevels(), pacRipCommandLine},
};

}  // namespace

std::span<const RipTarget> ripTargets() {
  return kTargets;
}

const RipTarget *ripTarget(int position) {
  if (position < 0 || position >= static_cast<int>(std::size(kTargets))) return nullptr;
  return &kTargets[position];
}

RipPanel ripPanel(const RipTarget &target, bool variableBitRate) {
  RipPanel panel = target.panel;
  // Only MP3's panel has maximumBitRate, and it is shown only while variable bit rate is on.
  panel.maximumBitRate = panel.maximumBitRate && variableBitRate;
  return panel;
}

CommandLine ripCommandLine(const RipOptions &options, const QString &output, const QString &wav) {
  const RipTarget *target = ripTarget(options.target);
  // An index outside the table, or a target without a maker, yields an empty line.
  if (!target || !target->commandLine) return {};
  return target->commandLine(options, output, wav);
}

}  // namespace varelune::cdwindow
