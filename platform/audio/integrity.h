#pragma once

#include <array>
#include <cstdint>
#include <memory>

extern "C" {
struct AVCodecParameters;
struct AVFrame;
struct AVMD5;
}

namespace varelune::audio {

// The MD5 a FLAC file's STREAMINFO holds of its samples (each sample
// little-endian in whole bytes of its own depth), compared with the MD5 of
// what was decoded once the end is reached.
class FlacSignature {
 public:
  // nullptr when the stream holds no STREAMINFO or no signature (all 0).
  static std::unique_ptr<FlacSignature> of(const AVCodecParameters &parameters);
  ~FlacSignature();
  FlacSignature(const FlacSignature &) = delete;
  FlacSignature &operator=(const FlacSignature &) = delete;

  void add(const AVFrame &frame);
  // The samples added so far are the file's.
  bool matches();

 private:
  FlacSignature() = default;

  std::array<std::uint8_t, 16> stored_{};
  int bits_ = 0;
  AVMD5 *md5_ = nullptr;
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_ = 0;
};

}  // namespace varelune::audio
