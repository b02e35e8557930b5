#pragma once

#include "drivers/runseams.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace varelune::drivers {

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
  int position;                       // in ComIntSet
  const char *name;                   // "OGG"
  const char *extension;              // "ogg": the extension the batch list takes
  std::array<const char *, 3> forms;  // ".Ogg", ".ogg", ".OGG", replaced in this order
  PassKind pass;
  TargetSet wavInput;  // targets encoded from a WAV file (pass kinds with a pass)
  // Outside decoder (PassKind::OutsideDecoder): the Plugins program, its
  // switch, and the word between the two quoted paths (nullptr: none).
  const char *decoderProgram;
  const char *decoderSwitch;
  const char *decoderSeparator;
};

using EncoderRoutine = StepResult (Encoders::*)(const QString &, const QString &);

struct TargetFormat {
  int position;           // in ComOutSet
  const char *name;       // "MP3"
  const char *extension;  // ".Mp3": the form every output gets
  EncoderRoutine encode;  // nullptr for WAV
  bool writesTag;         // MP3: ID3 version 1 tag when ChkID3 is ticked
  bool deletesExisting;   // APE: the encoder writes nothing over an existing file
};

inline constexpr int kWavTargetPosition = 14;
inline constexpr const char *kWavExtension = ".Wav";

std::span<const SourceFormat> sourceFormats();
std::span<const TargetFormat> targetFormats();
// nullptr outside 0 to 14.
const SourceFormat *sourceFormat(int position);
const TargetFormat *targetFormat(int position);

inline bool contains(TargetSet set, int position) {
  return position >= 0 && position < 16 && (set >> position) & 1u;
}

}  // namespace varelune::drivers
