#pragma once

// The rip page's targets, one row each: how a track is made, what the page
// enables, the list loaded into ComWav1 and the command line.

#include <QString>

#include <span>

#include "cdwindow/ripoptionlists.h"
#include "cdwindow/riptypes.h"

namespace varelune {
class CommandLine;
}

namespace varelune::cdwindow {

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

// The target's panel as the mode buttons leave it: ComWav4 only in variable
// bit-rate mode.
RipPanel ripPanel(const RipTarget &target, bool variableBitRate);

// The command line of the chosen target; empty for WAV, APE and WMA.
CommandLine ripCommandLine(const RipOptions &options, const QString &output, const QString &wav);

}  // namespace varelune::cdwindow
