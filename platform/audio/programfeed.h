#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/shell/process.h"

namespace varelune::audio {

// What a FLAC file's STREAMINFO says; bits 0 when the file is no FLAC.
struct FlacStreamInfo {
  int bits = 0;
  std::uint64_t samples = 0;  // per channel; 0: not known
};
FlacStreamInfo flacStreamInfo(const std::string &path);

// A file decoded by an outside program into a WAV stream on a pipe, for
// what FFmpeg here cannot decode (FLAC of more than 24 bits): FFmpeg reads
// the pipe as "pipe:N". The program checks the file itself (frame CRCs and
// MD5) and says so by its exit status.
class ProgramFeed {
 public:
  // The flac program decoding path; nullptr when it cannot be started.
  static std::unique_ptr<ProgramFeed> decodeFlac(const std::string &path);
  ProgramFeed(const ProgramFeed &) = delete;
  ProgramFeed &operator=(const ProgramFeed &) = delete;

  // What FFmpeg opens.
  std::string url() const;
  // Reads what the program still writes and waits for it: true when it
  // ended with 0, which it does only for a whole, undamaged file.
  bool endedWhole();

 private:
  explicit ProgramFeed(ChildProcess child) : child_(std::move(child)) {}

  ChildProcess child_;
};

}  // namespace varelune::audio
