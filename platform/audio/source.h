#pragma once

#include "platform/audio/bass.h"
#include "platform/audio/decoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace varelune::audio {

// What a stream reads from: a decoded file or a CD track. Reads fill the
// request with whole frames unless the end (or a read error) comes first.
class Source {
 public:
  virtual ~Source() = default;
  virtual const PcmFormat &format() const = 0;
  virtual std::uint64_t lengthBytes() const = 0;
  virtual bool lengthExact() const = 0;
  virtual std::size_t read(std::uint8_t *out, std::size_t bytes) = 0;
  // Nothing is left, by the end or by a read error.
  virtual bool atEnd() const = 0;
  // The source could not be read (a CD that went away): no end reached.
  virtual bool failed() const { return false; }
  // The data failed its own checks; failed() too.
  virtual bool damaged() const { return false; }
  // What a damaged source's read says: BASS_ERROR_DAMAGED, or
  // BASS_ERROR_MIXED for one whose format changes within it.
  virtual DWORD damageError() const { return BASS_ERROR_DAMAGED; }
  // Moves to an exact byte position (whole frames); false when outside.
  virtual bool seek(std::uint64_t bytes) = 0;
  virtual std::uint64_t position() const = 0;
};

// A file: decoded by FFmpeg, or a FLAC deeper than FFmpeg here decodes
// by the flac program (ProgramSource). nullptr when it cannot be opened,
// the reason in *error.
std::unique_ptr<Source> openFileSource(const std::string &path, int *error,
                                       Depth depth = Depth::Designed);

// A file decoded by FFmpeg; going back decodes again from the start.
class FileSource final : public Source {
 public:
  static std::unique_ptr<FileSource> open(const std::string &path, int *error,
                                          Depth depth = Depth::Designed);

  const PcmFormat &format() const override { return decoder_->format(); }
  std::uint64_t lengthBytes() const override { return decoder_->lengthBytes(); }
  bool lengthExact() const override { return decoder_->lengthExact(); }
  std::size_t read(std::uint8_t *out, std::size_t bytes) override;
  bool atEnd() const override { return decoder_->atEnd(); }
  bool failed() const override { return decoder_->damaged(); }
  bool damaged() const override { return decoder_->damaged(); }
  DWORD damageError() const override {
    return decoder_->formatChanged() ? BASS_ERROR_MIXED : BASS_ERROR_DAMAGED;
  }
  bool seek(std::uint64_t bytes) override;
  std::uint64_t position() const override { return position_; }

 private:
  FileSource(std::string path, Depth depth, std::unique_ptr<Decoder> decoder)
      : path_(std::move(path)), depth_(depth), decoder_(std::move(decoder)) {}

  std::string path_;
  Depth depth_;
  std::unique_ptr<Decoder> decoder_;
  std::uint64_t position_ = 0;
};

}  // namespace varelune::audio
