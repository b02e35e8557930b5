#pragma once

// The option boxes of the rip page. One entry of a box is the text it shows
// and what it sends (or the value the rip sets instead); the same arrays
// fill the boxes and build the command lines. Where the CD window's list is
// the main window's, it is that very list.

#include <QString>

#include <span>

#include "encoding/formattables.h"

namespace varelune::cdwindow {

using RipOptionEntry = encoding::OptionEntry;
using RipOptionList = encoding::OptionList;

// ComWav0 and ComWav4 show the same bit rates; ComWav0 sends the constant
// rate, ComWav4 the maximum of variable bit-rate mode.
RipOptionList ripBitRates();
RipOptionList ripMaximumBitRates();
// ComWav2, read by LAME and OggEnc with switches of their own.
std::span<const encoding::ResampleEntry> ripSampleRates();
RipOptionList ripQualities();  // ComWav3
RipOptionList ripSpeeds();     // ComWav

// The ComWav1 lists.
RipOptionList ripMp3ChannelModes();
RipOptionList ripOggQualities();
RipOptionList ripApeLevels();  // also PAC's: value = APE level, arguments = lpac switch
RipOptionList ripMpcQualities();
RipOptionList ripFlacLevels();
RipOptionList ripAacBitRates();
RipOptionList ripWvModes();
RipOptionList ripWmaBitRates();

inline QString utf8(const char *text) {
  return QString::fromUtf8(text);
}

}  // namespace varelune::cdwindow
