#pragma once

#include <QString>

#include <span>

namespace varelune::encoding {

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

}  // namespace varelune::encoding
