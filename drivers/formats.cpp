#include "drivers/formats.h"

namespace varelune::drivers {

namespace {

constexpr TargetSet targets(std::initializer_list<int> positions) {
  TargetSet set = 0;
  for (int position : positions) set = static_cast<TargetSet>(set | (1u << position));
  return set;
}

// Target positions: 0 MP3, 1 APE, 2 MPC, 3 OGG, 4 FLAC, 5 AAC, 6 WV, 7 TTA,
// 8 OFR, 9 WMA, 10 MP4, 11 M4A, 12 SHN, 13 PAC, 14 WAV.
constexpr TargetSet kFileEncoderTargets = targets({1, 6, 7, 8, 13, 14});
constexpr TargetSet kEveryTarget = targets({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});

constexpr SourceFormat kSources[] = {
    {0, "WAV", "wav", {".Wav", ".wav", ".WAV"}, PassKind::None, 0, nullptr, nullptr, nullptr},
    {1,
     "APE",
     "ape",
     {".Ape", ".ape", ".APE"},
     PassKind::ApeDecompress,
     targets({1, 6, 7, 8, 9, 13, 14}),
     nullptr,
     nullptr,
     nullptr},
    {2,
     "MPC",
     "mpc",
     {".Mpc", ".mpc", ".MPC"},
     PassKind::DecodeToWav,
     targets({1, 2, 6, 7, 8, 13, 14}),
     nullptr,
     nullptr,
     nullptr},
    {3,
     "OGG",
     "ogg",
     {".Ogg", ".ogg", ".OGG"},
     PassKind::DecodeToWav,
     kFileEncoderTargets,
     nullptr,
     nullptr,
     nullptr},
    {4,
     "FLAC",
     "flac",
     {".Flac", ".flac", ".FLAC"},
     PassKind::DecodeToWav,
     kFileEncoderTargets,
     nullptr,
     nullptr,
     nullptr},
    {5,
     "AAC",
     "aac",
     {".Aac", ".aac", ".AAC"},
     PassKind::DecodeToWav,
     kFileEncoderTargets,
     nullptr,
     nullptr,
     nullptr},
    {6,
     "WV",
     "wv",
     {".Wv", ".wv", ".WV"},
     PassKind::OutsideDecoder,
     kEveryTarget,
     "Plugins/wvunpack",
     "-y",
     nullptr},
    {7,
     "MP3",
     "mp3",
     {".Mp3", ".mp3", ".MP3"},
     PassKind::DecodeToWav,
     kFileEncoderTargets,
     nullptr,
     nullptr,
     nullptr},
    {8,
     "TTA",
     "tta",
     {".Tta", ".tta", ".TTA"},
     PassKind::OutsideDecoder,
     kEveryTarget,
     "Plugins/TtaEnc",
     "-d",
     "-o"},
    {9,
     "OFR",
     "ofr",
     {".Ofr", ".ofr", ".OFR"},
     PassKind::DecodeToWav,
     kFileEncoderTargets,
     nullptr,
     nullptr,
     nullptr},
    {10,
     "WMA",
     "wma",
     {".Wma", ".wma", ".WMA"},
     PassKind::DecodeToWav,
     kFileEncoderTargets,
     nullptr,
     nullptr,
     nullptr},
    {11,
     "SHN",
     "shn",
     {".Shn", ".shn", ".SHN"},
     PassKind::OutsideDecoder,
     kEveryTarget,
     "Plugins/Shortn32",
     "-x",
     nullptr},
    {12,
     "PAC",
     "pac",
     {".Pac", ".pac", ".PAC"},
     PassKind::OutsideDecoder,
     kEveryTarget,
     "Plugins/lpac",
     "-x",
     nullptr},
    {13,
     "MP4",
     "mp4",
     {".Mp4", ".mp4", ".MP4"},
     PassKind::DecodeToWav,
     kFileEncoderTargets,
     nullptr,
     nullptr,
     nullptr},
    {14,
     "M4A",
     "m4a",
     {".M4a", ".m4a", ".M4A"},
     PassKind::DecodeToWav,
     kFileEncoderTargets,
     nullptr,
     nullptr,
     nullptr},
};

constexpr TargetFormat kTargets[] = {
    {0, "MP3", ".Mp3", &Encoders::EncodeMp3, true, false},
    {1, "APE", ".Ape", &Encoders::EncodeApe, false, true},
    {2, "MPC", ".Mpc", &Encoders::EncodeMpc, false, false},
    {3, "OGG", ".Ogg", &Encoders::EncodeOgg, false, false},
    {4, "FLAC", ".Flac", &Encoders::EncodeFlac, false, false},
    {5, "AAC", ".Aac", &Encoders::EncodeAac, false, false},
    {6, "WV", ".Wv", &Encoders::EncodeWv, false, false},
    {7, "TTA", ".Tta", &Encoders::EncodeTta, false, false},
    {8, "OFR", ".Ofr", &Encoders::EncodeOfr, false, false},
    {9, "WMA", ".Wma", &Encoders::EncodeWma, false, false},
    {10, "MP4", ".Mp4", &Encoders::EncodeAac, false, false},
    {11, "M4A", ".M4a", &Encoders::EncodeAac, false, false},
    {12, "SHN", ".Shn", &Encoders::EncodeShn, false, false},
    {13, "PAC", ".Pac", &Encoders::EncodePac, false, false},
    {14, "WAV", ".Wav", nullptr, false, false},
};

template <typename Row>
const Row *rowAt(std::span<const Row> rows, int position) {
  if (position < 0 || position >= static_cast<int>(rows.size())) return nullptr;
  return &rows[static_cast<size_t>(position)];
}

}  // namespace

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

}  // namespace varelune::drivers
