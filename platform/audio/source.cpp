/*
 * Chooses how a file is decoded and wraps the decoder as a seekable Source. openFileSource sends a
 * FLAC whose stream info reports more than 24 bits to ProgramSource, and every other file to
 * FileSource. FileSource counts delivered bytes in position_. A backward seek reopens the decoder
 * with the same path and depth and skips forward from zero.
 */
#include "platform/audio/source.h"

#include "platform/audio/integrity.h"
#include "platform/audio/programfeed.h"

namespace varelune::audio {

namespace {

// FFmpeg here decodes FLAC of at most 24 bits.
constexpr int kDeepestFfmpegFlac = 24;

}  // namespace

std::unique_ptr<Source> openFileSource(const std::string &path, int *error, Depth depth) {
  // With no FLAC stream info, or 24 bits or fewer, the file goes to FFmpeg through FileSource.
  if (const std::optional<FlacStreamInfo> flac = flacStreamInfo(path);
      flac && flac->bits > kDeepestFfmpegFlac)
    return ProgramSource::open(path, *flac, depth, error);
  return FileSource::open(path, error, depth);
}

std::unique_ptr<FileSource> FileSource::open(const std::string &path, int *error, Depth depth) {
  std::unique_ptr<Decoder> decoder = Decoder::open(path, error, depth);
  if (!decoder) return nullptr;
  return std::unique_ptr<FileSource>(new FileSource(path, depth, std::move(decoder)));
}

std::size_t FileSource::read(std::uint8_t *out, std::size_t bytes) {
  const std::size_t got = decoder_->read(out, bytes);
  position_ += got;
  return got;
}

bool FileSource::seek(std::uint64_t bytes) {
  // Example: at 1000, seek(400) reopens and skips 400, while seek(1600) skips 600 from where it
  // is.
  if (bytes < position_) {
    int error = 0;
    std::unique_ptr<Decoder> fresh = Decoder::open(path_, &error, depth_);
    // A failed reopen keeps the old decoder and position, so the source stays where it was.
    if (!fresh) return false;
    decoder_ = std::move(fresh);
    position_ = 0;
  }
  position_ += decoder_->skip(bytes - position_);
  // A skip cut short by the end leaves position_ where the data ran out and returns false.
  return position_ == bytes;
}

}  // namespace varelune::audio
