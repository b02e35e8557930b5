#pragma once

#include <QString>

#include <span>

#include "encoding/formattables.h"

namespace varelune {
class CommandLine;
}

namespace varelune::cdwindow {

// One entry of an option box: the text it shows and what it sends (or the
// value the rip sets instead). The same arrays fill the boxes and build the
// command lines; where the CD window's list is the main window's, it is
// that very list.
using RipOptionEntry = encoding::OptionEntry;
using RipOptionList = encoding::OptionList;

// ComWav0 and ComWav4 show the same bit rates and send their own switches.
struct BitRateEntry {
  const char *label;
  const char *minimumArguments;  // ComWav0: "-b 128"
  const char *maximumArguments;  // ComWav4: "-V 0 -B 128"
};

// ComWav2 is read by LAME and OggEnc with switches of their own.
struct SampleRateEntry {
  const char *label;
  const char *lameArguments;
  const char *oggArguments;
};

// The rip page as the command lines read it: list positions (0 = first
// entry) and ticks, taken when a rip starts (the page is locked meanwhile).
struct RipOptions {
  int target = 0;                // ComCodeSet
  bool variableBitRate = false;  // MP3Mode2 chosen
  int bitRate = 0;               // ComWav0
  int maximumBitRate = 0;        // ComWav4
  int quality = 0;               // ComWav3
  int speed = 0;                 // ComWav
  int main = 0;                  // ComWav1, the target's own list
  int sampleRate = 0;            // ComWav2
  bool copyright = false;        // ChkCopyright
  bool original = false;         // ChkOriginal
  bool crc = false;              // ChkCRC
};

// How a target's track is made.
enum class RipKind {
  Wav,         // the WAV file is the output
  Piped,       // an outside encoder reads the stream on its standard input
  Ape,         // the WAV file, then the APE codec wrapper
  WavProgram,  // the WAV file, then an outside program run on it
  Wma,         // the WMA encoder, by its own button
};

using RipCommandBuilder = CommandLine (*)(const RipOptions &options, const QString &base,
                                          const QString &wav);

// Every enabled state of the page that ComCodeSet_Click and the mode
// buttons set, one per target.
struct RipPanel {
  unsigned labels = 0;          // bit n: LabCD(n) on, for n = 2..6
  bool modeButtons = false;     // MP3Mode1, MP3Mode2
  bool speed = false;           // ComWav
  bool bitRate = false;         // ComWav0
  bool main = false;            // ComWav1
  bool sampleRate = false;      // ComWav2
  bool quality = false;         // ComWav3
  bool maximumBitRate = false;  // ComWav4, in variable bit-rate mode only
  bool mp3Flags = false;        // ChkCopyright, ChkOriginal, ChkCRC
  bool id3 = false;             // ChkID3
  bool wmaButton = false;       // CmdConvertWma shown instead of CmdConvert

  bool label(int n) const { return n >= 0 && n < 32 && (labels & (1u << n)) != 0; }
};

// One row per target, in the order of ComCodeSet.
struct RipTarget {
  const char *entry;      // "CD 音軌轉換成 MP3 格式 ( CD > Mp3 )"
  const char *extension;  // ".mp3", written exactly so
  RipKind kind;
  RipPanel panel;
  RipOptionList list;             // loaded into ComWav1; empty: ComWav1 kept
  RipCommandBuilder commandLine;  // Piped and WavProgram targets
};

inline constexpr int kWmaTarget = 9;

std::span<const RipTarget> ripTargets();
const RipTarget *ripTarget(int position);  // nullptr outside 0..13

std::span<const BitRateEntry> ripBitRates();        // ComWav0, ComWav4
std::span<const SampleRateEntry> ripSampleRates();  // ComWav2
RipOptionList ripQualities();                       // ComWav3
RipOptionList ripSpeeds();                          // ComWav

// The ComWav1 lists.
RipOptionList ripMp3ChannelModes();
RipOptionList ripOggQualities();
RipOptionList ripApeLevels();  // also PAC's: value = APE level, arguments = lpac switch
RipOptionList ripMpcQualities();
RipOptionList ripFlacLevels();
RipOptionList ripAacBitRates();
RipOptionList ripWvModes();
RipOptionList ripWmaBitRates();

// The entry at a position; nullptr outside the list.
const RipOptionEntry *ripEntry(RipOptionList list, int position);

// The target's panel as the mode buttons leave it: ComWav4 only in variable
// bit-rate mode.
RipPanel ripPanel(const RipTarget &target, bool variableBitRate);

inline QString utf8(const char *text) {
  return QString::fromUtf8(text);
}

}  // namespace varelune::cdwindow
