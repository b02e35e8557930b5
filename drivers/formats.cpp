/*
 * Two constant tables, one row per list position, say how each source reaches a WAV file and how
 * each target is encoded, and the functions below derive every window text from a row's name. A
 * source row gives its pass kind, the targets it encodes from a WAV file, and for an outside
 * decoder its program, switch and separator. A target row gives its encoder member, tag flag, WAV
 * encodings read unchanged, panel state and quality list. Lookups by position go through rowAt,
 * which bounds-checks.
 */
#include "drivers/formats.h"

#include "platform/base/wavheader.h"

namespace varelune::drivers {

namespace {

namespace options = varelune::encoding;

// Sets bit n for each position n: {1, 6} gives 2 + 64 = 66. A position of 16 or more falls outside
// the 16-bit TargetSet.
constexpr TargetSet targets(std::initializer_list<int> positions) {
  TargetSet set = 0;
  for (int position : positions) set = static_cast<TargetSet>(set | (1u << position));
  return set;
}

// Target positions: 0 MP3, 1 APE, 2 MPC, 3 OGG, 4 FLAC, 5 AAC, 6 WV, 7 TTA,
// 8 OFR, 9 WMA, 10 MP4, 11 M4A, 12 SHN, 13 PAC, 14 WAV.
constexpr TargetSet kFileEncoderTargets = targets({1, 6, 7, 8, 13, 14});
// All fifteen positions, so an outside-decoder source encodes every target from its decoded WAV
// file.
constexpr TargetSet kEveryTarget = targets({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});

using P = PassKind;
// position, name, pass, WAV-input set, outside decoder: program, switch, separator
constexpr SourceFormat kSources[] = {
    {0, "WAV", P::None, 0, nullptr, nullptr, nullptr},
    {1, "APE", P::ApeDecompress, targets({1, 6, 7, 8, 9, 13, 14}), nullptr, nullptr, nullptr},
    {2, "MPC", P::DecodeToWav, targets({1, 2, 6, 7, 8, 13, 14}), nullptr, nullptr, nullptr},
    {3, "OGG", P::DecodeToWav, kFileEncoderTargets, nullptr, nullptr, nullptr},
    {4, "FLAC", P::DecodeToWav, kFileEncoderTargets, nullptr, nullptr, nullptr},
    {5, "AAC", P::DecodeToWav, kFileEncoderTargets, nullptr, nullptr, nullptr},
    {6, "WV", P::OutsideDecoder, kEveryTarget, "Plugins/wvunpack", "-y", nullptr},
    {7, "MP3", P::DecodeToWav, kFileEncoderTargets, nullptr, nullptr, nullptr},
    {8, "TTA", P::OutsideDecoder, kEveryTarget, "Plugins/TtaEnc", "-d", "-o"},
    {9, "OFR", P::DecodeToWav, kFileEncoderTargets, nullptr, nullptr, nullptr},
    {10, "WMA", P::DecodeToWav, kFileEncoderTargets, nullptr, nullptr, nullptr},
    {11, "SHN", P::OutsideDecoder, kEveryTarget, "Plugins/Shortn32", "-x", nullptr},
    {12, "PAC", P::OutsideDecoder, kEveryTarget, "Plugins/lpac", "-x", nullptr},
    {13, "MP4", P::DecodeToWav, kFileEncoderTargets, nullptr, nullptr, nullptr},
    {14, "M4A", P::DecodeToWav, kFileEncoderTargets, nullptr, nullptr, nullptr},
};

using E = Encoders;
// ComWav1, ComWav2, ComWav3, ComWav4, MP3 flags, ChkDelWav, ID3
constexpr PanelState kMp3Panel{true, true, true, true, true, true, true};
// Fields follow PanelState's order: quality and deleteTemp only.
constexpr PanelState kQualityPanel{false, false, true, false, false, true, false};
// OGG adds the sample-rate box to the quality panel.
constexpr PanelState kOggPanel{false, false, true, true, false, true, false};
// Only ChkDelWav, for targets with no options.
constexpr PanelState kPlainPanel{false, false, false, false, false, true, false};
// The WAV target uses no box and unticks ChkDelWav.
constexpr PanelState kWavPanel{false, false, false, false, false, false, false};

using W = WavReads;
// position, name, routine, tag, WAV encodings read as they are, panel,
// ComWav3 list
constexpr TargetFormat kTargets[] = {
    {0, "MP3", &E::EncodeMp3, true, W::Any, kMp3Panel, &options::mp3VbrList},
    {1, "APE", &E::EncodeApe, false, W::Pcm, kQualityPanel, &options::apeLevelList},
    {2, "MPC", &E::EncodeMpc, false, W::Any, kQualityPanel, &options::mpcQualityList},
    {3, "OGG", &E::EncodeOgg, false, W::Any, kOggPanel, &options::oggQualityList},
    {4, "FLAC", &E::EncodeFlac, false, W::Any, kQualityPanel, &options::flacLevelList},
    {5, "AAC", &E::EncodeAac, false, W::Any, kQualityPanel, &options::aacQualityList},
    {6, "WV", &E::EncodeWv, false, W::PcmOrFloat, kQualityPanel, &options::wvBitRateList},
    {7, "TTA", &E::EncodeTta, false, W::Any, kPlainPanel, nullptr},
    {8, "OFR", &E::EncodeOfr, false, W::Any, kQualityPanel, &options::ofrModeList},
    {9, "WMA", &E::EncodeWma, false, W::Any, kQualityPanel, &options::wmaBitRateList},
    // EncodeAac makes MP4 and M4A by the output's extension.
    {10, "MP4", &E::EncodeAac, false, W::Any, kQualityPanel, &options::aacQualityList},
    {11, "M4A", &E::EncodeAac, false, W::Any, kQualityPanel, &options::aacQualityList},
    {12, "SHN", &E::EncodeShn, false, W::Any, kPlainPanel, nullptr},
    {13, "PAC", &E::EncodePac, false, W::Any, kQualityPanel, &options::pacLevelList},
    {14, "WAV", nullptr, false, W::Any, kWavPanel, nullptr},
};

// Any position outside the table, such as -1 for no selection, gives nullptr instead of reading
// past the array.
template <typename Row>
const Row *rowAt(std::span<const Row> rows, int position) {
  if (position < 0 || position >= static_cast<int>(rows.size())) return nullptr;
  return &rows[static_cast<size_t>(position)];
}

}  // namespace

// Each row's position equals its index in its table, which sourceFormat and targetFormat rely on.
std::span<const SourceFormat> sourceFormats() {
  return kSources;
}
std::span<const TargetFormat> targetFormats() {
  return kTargets;
}
const SourceFormat *sourceFormat(int position) {
  return rowAt(sourceFormats(), position);
}
const TargetFormat *targetFormat(int position) {
  return rowAt(targetFormats(), position);
}

// Pcm with 24 bits reads as is; 32-bit PCM does not and gets a PCM copy first. PcmOrFloat takes
// 32-bit PCM and 32-bit float but not 64-bit float.
bool readsAsItIs(WavReads reads, std::uint16_t formatTag, int bits) {
  const bool pcm = formatTag == base::kWavFormatPcm;
  switch (reads) {
    case WavReads::Any:
      return true;
    case WavReads::Pcm:
      return pcm && (bits == 8 || bits == 16 || bits == 24);
    case WavReads::PcmOrFloat:
      return (pcm && bits >= 8 && bits <= 32) || (formatTag == base::kWavFormatFloat && bits == 32);
  }
  // Reached only for a value outside the enumerators, which then reads as is.
  return true;
}

// "WV" gives "WV 格式".
QString entryText(const char *name) {
  return QString::fromLatin1(name) + QString::fromUtf8(" 格式");
}

// The first letter stays as written and the rest is lowered: "FLAC" gives "Flac", "M4A" gives
// "M4a".
QString formatWord(const char *name) {
  const QString upper = QString::fromLatin1(name);
  return upper.left(1) + upper.mid(1).toLower();
}

QString extensionOf(const TargetFormat &row) {
  return QLatin1Char('.') + formatWord(row.name);
}

// Indexes kTargets directly by kWavTargetPosition, giving ".Wav".
QString wavExtension() {
  return extensionOf(kTargets[kWavTargetPosition]);
}

// For "WV": ".Wv", ".wv", ".WV"; replaceForms applies them in this order.
QStringList formsOf(const SourceFormat &row) {
  const QString word = formatWord(row.name);
  return {QLatin1Char('.') + word, QLatin1Char('.') + word.toLower(),
          QLatin1Char('.') + word.toUpper()};
}

// "M4A" gives "m4a", the form compared case-insensitively against a final extension.
QString lowerExtension(const SourceFormat &row) {
  return QString::fromLatin1(row.name).toLower();
}

QString dialogDescription(const SourceFormat &row) {
  return formatWord(row.name) + QString::fromUtf8(" 檔案");
}

// Mixed case like the word: "*.Flac".
QString dialogPattern(const SourceFormat &row) {
  return QStringLiteral("*.") + formatWord(row.name);
}

}  // namespace varelune::drivers
