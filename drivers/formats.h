#pragma once

#include "drivers/runseams.h"
#include "encoding/formattables.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

namespace varelune::drivers {

// The formats of the source box ComIntSet and the target box ComOutSet, one
// row each: the window's texts and the drivers' facts. Every text of a
// format is derived from its name ("OGG"): the entry "OGG 格式", the word
// "Ogg", the extension ".Ogg" and its case forms, the dialog's "Ogg 檔案"
// and "*.Ogg".

// How a source's rows reach a WAV file before the target is encoded.
enum class PassKind {
  None,            // WAV sources: every target straight from the user's file
  DecodeToWav,     // in-process, only for the targets of the WAV-input set
  ApeDecompress,   // in-process through the APE codec wrapper, likewise
  OutsideDecoder,  // every row by an outside program, then the second stage
};

// A set of target positions (bit n = target position n).
using TargetSet = std::uint16_t;

struct SourceFormat {
  int position;      // in ComIntSet
  const char *name;  // "OGG"
  PassKind pass;
  TargetSet wavInput;  // targets encoded from a WAV file (pass kinds with a pass)
  // Outside decoder (PassKind::OutsideDecoder): the Plugins program, its
  // switch, and the word between the two quoted paths (nullptr: none).
  const char *decoderProgram;
  const char *decoderSwitch;
  const char *decoderSeparator;
};

using EncoderRoutine = StepResult (Encoders::*)(const QString &, const QString &);

// Which option boxes of the panel a target uses.
struct PanelState {
  bool channelMode;  // LWav1 / ComWav1
  bool bitRate;      // LWav2 / ComWav2
  bool quality;      // LWav3 / ComWav3
  bool sampleRate;   // LWav4 / ComWav4
  bool mp3Flags;     // ChkCopyright, ChkOriginal, ChkCRC
  bool deleteTemp;   // ChkDelWav (the WAV target unticks it too)
  bool id3;          // FrmID3 visible, CmdID3 enabled
};

// The encodings of a WAV source a target's encoder reads as the file is; a
// WAV source in another one gets a PCM copy first.
enum class WavReads {
  Any,         // through the audio library, or a program that reads them all
  Pcm,         // PCM of 8, 16 or 24 bits (the APE codec)
  PcmOrFloat,  // PCM, or 32-bit float (WavPack)
};

struct TargetFormat {
  int position;           // in ComOutSet
  const char *name;       // "MP3"
  EncoderRoutine encode;  // nullptr for WAV
  bool writesTag;         // MP3: ID3 version 1 tag when ChkID3 is ticked
  WavReads wavReads;
  PanelState panel;
  // The list ComWav3 is refilled with; nullptr: ComWav3 keeps what it holds.
  encoding::OptionList (*qualityList)();
};

inline constexpr int kWavTargetPosition = 14;

// Whether the target's encoder reads a WAV file of this format as it is.
bool readsAsItIs(WavReads reads, std::uint16_t formatTag, int bits);

std::span<const SourceFormat> sourceFormats();
std::span<const TargetFormat> targetFormats();
// nullptr outside 0 to 14.
const SourceFormat *sourceFormat(int position);
const TargetFormat *targetFormat(int position);

inline bool contains(TargetSet set, int position) {
  return position >= 0 && position < 16 && (set >> position) & 1u;
}

// The texts derived from a format's name.
QString entryText(const char *name);              // "OGG 格式"
QString formatWord(const char *name);             // "Ogg"
QString extensionOf(const TargetFormat &row);     // ".Ogg": the form every output gets
QString wavExtension();                           // ".Wav"
QStringList formsOf(const SourceFormat &row);     // ".Ogg", ".ogg", ".OGG", replaced in this order
QString lowerExtension(const SourceFormat &row);  // "ogg": what a drop must end in
QString dialogDescription(const SourceFormat &row);  // "Ogg 檔案"
QString dialogPattern(const SourceFormat &row);      // "*.Ogg"

}  // namespace varelune::drivers
