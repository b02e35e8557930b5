#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ape/hashing.h"

extern "C" {
struct AVCodecParameters;
struct AVFrame;
}

namespace varelune::audio {

// What a FLAC file's STREAMINFO says of its audio.
struct FlacStreamInfo {
  int rate = 0;
  int channels = 0;
  int bits = 0;
  std::uint64_t samples = 0;  // per channel; 0: not known
  std::array<std::uint8_t, 16> md5{};

  // The encoder computed a signature (all 0: none).
  bool hasMd5() const;
};

// STREAMINFO's 34 bytes, alone or after "fLaC" and the block's header (as
// FFmpeg's extradata holds it).
std::optional<FlacStreamInfo> parseFlacStreamInfo(const std::uint8_t *data, std::size_t size);
std::optional<FlacStreamInfo> flacStreamInfo(const AVCodecParameters &parameters);
// The STREAMINFO of a FLAC file (after an ID3v2 tag); nullopt for any other file.
std::optional<FlacStreamInfo> flacStreamInfo(const std::string &path);

// A FLAC frame that states another rate, channel count or depth than the
// stream's STREAMINFO: such a stream is no one format, and decoding it as
// one would spread its channels wrongly or resample a part. `frame` is a
// packet as FFmpeg's parser cuts it; bytes that are no frame header agree.
bool flacFrameDisagrees(const std::uint8_t *frame, std::size_t size, const FlacStreamInfo &info);

// A FLAC frame's own check: its CRC-16 (x^16 + x^15 + x^2 + 1), taken
// over the whole frame, its stored CRC included, comes to 0. `frame` is a
// packet as FFmpeg's parser cuts it; one that holds more than its frame
// (the last, with a tag behind it) does not pass.
bool flacFrameCrcHolds(const std::uint8_t *frame, std::size_t size);
// The CRC itself, of any bytes.
std::uint16_t flacCrc16(const std::uint8_t *bytes, std::size_t size);

// The high three bytes of each 32-bit sample, little-endian: 24-bit
// samples as WAV files and FLAC's signature hold them.
void packHigh24(const std::int32_t *samples, std::size_t count, std::uint8_t *out);

// The MD5 a FLAC file's STREAMINFO holds of its samples (each sample
// little-endian in whole bytes of its own depth), compared with the MD5 of
// what was decoded once the end is reached.
class FlacSignature {
 public:
  // nullptr when the stream holds no STREAMINFO or no signature (all 0).
  static std::unique_ptr<FlacSignature> of(const AVCodecParameters &parameters);
  static std::unique_ptr<FlacSignature> of(const FlacStreamInfo &info);
  FlacSignature(const FlacSignature &) = delete;
  FlacSignature &operator=(const FlacSignature &) = delete;

  // A frame as FFmpeg decodes FLAC or PCM: 16 or 32 bits, packed or
  // planar, the samples left-aligned. Ignored once signDelivered().
  void add(const AVFrame &frame);
  // From now on the samples are signed as delivered (addDelivered), in the
  // form the signature takes: 24-bit samples at 24 bits.
  void signDelivered() { delivered_ = true; }
  void addDelivered(const std::uint8_t *bytes, std::size_t size) {
    if (delivered_) addBytes(bytes, size);
  }
  // Samples already in the signature's form.
  void addBytes(const std::uint8_t *bytes, std::size_t size);
  // Interleaved 32-bit samples, left-aligned.
  void addLeftAligned(const std::int32_t *samples, std::size_t count);
  // The samples added so far are the file's.
  bool matches();

 private:
  FlacSignature() = default;
  std::uint8_t *scratch(std::size_t bytes);

  std::array<std::uint8_t, 16> stored_{};
  int bits_ = 0;
  bool delivered_ = false;
  ape::Md5 md5_;
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_ = 0;
};

}  // namespace varelune::audio
