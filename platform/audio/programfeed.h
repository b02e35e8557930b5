#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/bass.h"
#include "platform/audio/integrity.h"
#include "platform/audio/source.h"
#include "platform/shell/process.h"

namespace varelune::audio {

// The calling thread's wait proc (VareluneBass_SetWaitProc): called while
// a call of this thread waits for an outside program; null: none.
void setWaitProc(VARELUNE_WAITPROC *proc, void *user);

// A FLAC file that FFmpeg here cannot decode (more than 24 bits), decoded
// by the flac program into a WAV stream on a pipe, which is read here. The
// program stops at the first frame that fails its check and checks the MD5;
// the count of samples is checked here. When the program fails after the
// last stated sample (bytes after the last frame, a tag, or a wrong MD5),
// a second decoding signed here tells which.
// Every wait for the program serves the thread's wait proc; when it gives
// up, the program is ended.
class ProgramSource final : public Source {
 public:
  // nullptr when the program cannot be started (BASS_ERROR_FILEOPEN, also
  // for a wait given up), gives no WAV stream of the file's format
  // (BASS_ERROR_FORMAT) or fails before its first sample (BASS_ERROR_DAMAGED).
  static std::unique_ptr<ProgramSource> open(const std::string &path, const FlacStreamInfo &info,
                                             Depth depth, int *error);
  ~ProgramSource() override;

  const PcmFormat &format() const override { return format_; }
  std::uint64_t lengthBytes() const override { return lengthBytes_; }
  bool lengthExact() const override { return info_.samples > 0; }
  std::size_t read(std::uint8_t *out, std::size_t bytes) override;
  bool atEnd() const override { return ended_; }
  bool failed() const override { return damaged_ || abandoned_; }
  bool damaged() const override { return damaged_; }
  bool seek(std::uint64_t bytes) override;
  std::uint64_t position() const override { return position_; }

 private:
  ProgramSource(std::string path, const FlacStreamInfo &info, Depth depth);
  bool start(int *error);
  bool readHeader(int *error);
  // Up to size bytes of the program's output, waiting as the wait proc
  // allows: 0 at its end, -1 when given up or unreadable.
  long readSome(std::uint8_t *out, std::size_t size);
  // Exactly size bytes unless the output ends first: what was read.
  std::size_t readFully(std::uint8_t *out, std::size_t size);
  // After the last stated sample, or at the end of the output: the verdict.
  void finish();
  // A second decoding of the file, its samples signed here: they are the
  // ones its STREAMINFO signs.
  bool signatureHolds();
  // The wait was given up: the program ends, nothing more is read.
  void giveUp();
  void stop();
  void markDamaged();

  std::string path_;
  FlacStreamInfo info_;
  Depth depth_;
  PcmFormat format_;
  std::uint64_t lengthBytes_ = 0;
  ChildProcess child_;
  bool signing_ = false;  // the samples are signed here as they are read
  std::unique_ptr<FlacSignature> signature_;
  std::vector<std::uint8_t> wide_;  // 32-bit samples on their way to 16 bits
  std::uint64_t deliveredFrames_ = 0;
  std::uint64_t position_ = 0;
  bool ended_ = false;
  bool damaged_ = false;
  bool abandoned_ = false;
};

}  // namespace varelune::audio
