#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ape/apeformat.h"
#include "platform/ape/fileio.h"
#include "platform/ape/hashing.h"

extern "C" {
struct AVFrame;
}

namespace varelune::ape {

// The checks an APE file carries of itself, one verdict whatever reads it
// (decompression, verification, the audio library's stream): its layout and
// seek table when it opens, each frame's CRC as the frame's samples arrive
// from FFmpeg's APE decoder (which checks CRCs only when asked to, and not
// for every depth), the block count at the end, and the MD5 over the file's
// stored parts, which also covers the header fields and the stored WAV
// header and trailer that no decoder looks at.
class ApeFileCheck {
 public:
  // The layout, the seek table and the CRC of each frame; kSuccess or the
  // library's code (see readApeLayout).
  int open(const std::string &path);
  const ApeFileLayout &layout() const { return layout_; }
  const InputFile &input() const { return input_; }

  // Interleaves one decoded frame into `pcm` as the WAV stored it and
  // accounts for it; false on a CRC that does not match or on more blocks
  // than the file holds.
  bool add(const AVFrame &frame, std::vector<std::uint8_t> &pcm);
  // Every block of the file came, each frame with its CRC.
  bool complete() const { return frame_ == layout_.totalFrames && blocksInFrame_ == 0; }
  // kSuccess when the MD5 matches, or when the file has none (all zero).
  int checkMd5() const;

 private:
  bool account(const std::uint8_t *pcm, std::size_t bytes);

  InputFile input_;
  ApeFileLayout layout_;
  std::vector<std::uint32_t> crcs_;
  std::uint32_t frame_ = 0;
  std::uint64_t blocksInFrame_ = 0;
  Crc32 crc_;
};

}  // namespace varelune::ape
