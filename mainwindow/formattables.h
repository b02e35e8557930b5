#pragma once

#include <QString>

#include <span>

namespace varelune::mainwindow {

// One entry of an option box: the text it shows and what it sends. The
// same arrays fill the boxes and build the command lines.
struct OptionEntry {
  const char *label;      // UTF-8
  const char *arguments;  // switches without the leading blank; "" sends nothing
  int value = 0;          // a number the routine sets instead (APE level, WMA bit rate)
};
using OptionList = std::span<const OptionEntry>;

// ComWav4 is read by two encoders with switches of their own.
struct ResampleEntry {
  const char *label;
  const char *mp3Arguments;
  const char *oggArguments;
};

// The source-format order of ComIntSet.
struct SourceFormat {
  const char *entry;          // "WAV 格式"
  const char *description;    // "Wav 檔案"
  const char *pattern;        // "*.Wav"
  const char *dropExtension;  // "wav"
};

enum class TargetBranch { Mp3, ApePac, Mpc, Ogg, Flac, Aac, Wv, TtaShn, Ofr, Wma, Wav };

// The target-format order of ComOutSet, with the panel state of its branch.
struct TargetFormat {
  const char *entry;      // "MP3 格式"
  const char *extension;  // ".Mp3"
  TargetBranch branch;
  bool channelMode;        // LWav1 / ComWav1
  bool bitRate;            // LWav2 / ComWav2
  bool quality;            // LWav3 / ComWav3 (refilled with qualityList)
  bool sampleRate;         // LWav4 / ComWav4
  bool mp3Flags;           // ChkCopyright, ChkOriginal, ChkCRC
  bool deleteTemp;         // ChkDelWav (the WAV target unticks it too)
  bool id3;                // FrmID3 visible, CmdID3 enabled
  OptionList qualityList;  // empty: ComWav3 keeps what it holds
};

std::span<const SourceFormat> sourceFormats();
std::span<const TargetFormat> targetFormats();
// Position in range, else nullptr.
const SourceFormat *sourceFormat(int position);
const TargetFormat *targetFormat(int position);

OptionList channelModes();                     // ComWav1
OptionList constantBitRates();                 // ComWav2
std::span<const ResampleEntry> sampleRates();  // ComWav4

// The per-target ComWav3 lists.
OptionList mp3VbrList();
OptionList apeLevelList();
OptionList pacLevelList();
OptionList mpcQualityList();
OptionList oggQualityList();
OptionList flacLevelList();
OptionList aacQualityList();
OptionList wvBitRateList();
OptionList ofrModeList();
OptionList wmaBitRateList();

// The entry at a position; nullptr outside the list ("a position outside a
// table adds nothing").
const OptionEntry *entryAt(OptionList list, int position);

inline QString text(const char *utf8) {
  return QString::fromUtf8(utf8);
}

}  // namespace varelune::mainwindow
