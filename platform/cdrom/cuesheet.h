#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace varelune::cdrom {

// Frames (1/75 s) before track 1 on every disc: the lead-in the TOC counts.
constexpr std::uint32_t kLeadInFrames = 150;
// The gap a second session adds between the last audio track and the next
// session's first track: lead-out 6750, lead-in 4500 and pregap 150 frames.
constexpr std::uint32_t kSessionGapFrames = 11400;
constexpr std::size_t kAudioFrameBytes = 2352;
constexpr int kMaxTracks = 99;

// The CD-Text of the disc or of one track; bytes as the cue sheet holds them.
struct CdTextFields {
  std::string title;
  std::string performer;
  std::string songwriter;
  std::string composer;
  std::string arranger;
  std::string message;

  bool empty() const;
};

struct CueTrack {
  int number = 1;
  bool audio = true;
  std::string mode;                // AUDIO, MODE1/2352, MODE1/2048, ...
  std::size_t sectorBytes = 2352;  // bytes of one frame in the file
  int session = 1;
  std::string file;              // absolute path of the data file
  std::uint64_t fileOffset = 0;  // byte of the file where INDEX 01 begins
  std::uint32_t start = 0;       // disc address of INDEX 01, lead-in not counted
  std::uint32_t frames = 0;      // up to the next track's INDEX 01 (or the end)
  CdTextFields text;

  // The TOC's CONTROL nibble: 4 for a data track, 0 for audio.
  int control() const { return audio ? 0 : 4; }
};

// A disc image described by a cue sheet, with every address computed.
struct CueSheet {
  std::string path;
  CdTextFields text;  // the disc's own fields
  std::vector<CueTrack> tracks;
  std::uint32_t leadOut = 0;  // disc address of the lead-out, lead-in not counted

  int firstTrack() const { return tracks.empty() ? 0 : tracks.front().number; }
  int lastTrack() const { return tracks.empty() ? 0 : tracks.back().number; }
  bool hasCdText() const;
  // Track starts then lead-out, in frames with the lead-in counted (the
  // offsets the disc id is computed from).
  std::vector<std::uint32_t> tocOffsets() const;
};

// Error codes of parseCueSheet.
enum CueError {
  kCueUnreadable = 1,  // the cue file cannot be read, or is empty
  kCueSyntax = 2,      // a line that does not parse, or no tracks
  kCueMissingFile = 3  // a FILE that cannot be read
};

// Reads and checks a cue sheet: FILE (BINARY or MOTOROLA), TRACK, INDEX 00/01,
// PREGAP, POSTGAP, REM SESSION, and the CD-Text commands TITLE, PERFORMER,
// SONGWRITER, COMPOSER, ARRANGER, MESSAGE. Relative FILE names are taken
// beside the cue. Tracks of session 2 and later start after the session gap.
// Refused, with the line and the reason: tracks not numbered one after
// another, a NUL byte, and a disc whose lead-out is past the last MSF
// address (255:59:74).
Result<CueSheet> parseCueSheet(const std::string &cuePath);
// The same from text; files are looked up and sized relative to folder.
Result<CueSheet> parseCueText(const std::string &text, const std::string &folder);

}  // namespace varelune::cdrom
