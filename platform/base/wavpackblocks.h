#pragma once

#include <cstdint>
#include <string>

namespace varelune::base {

// What the block headers of a WavPack file say of its audio. Each block
// begins with a 32-byte header: "wvpk", the block's size less 8, the
// version, the upper 8 bits of block_index and of total_samples, then the
// lower 32 bits of total_samples (the file's samples as its first block
// states them, all ones when unknown) and of block_index (the block's first
// sample), block_samples (0 for a block without audio), flags and the CRC
// of the decoded samples. The samples of a multichannel file come in groups
// of blocks, from the one flagged initial to the one flagged final, that
// share their index and count.
struct WavPackBlocks {
  enum class Verdict {
    NotWavPack,  // no block header anywhere: the decoder says what it is
    Damaged,     // the blocks do not hold the samples 0 to the stated total
    Whole,
  };
  Verdict verdict = Verdict::NotWavPack;
  std::string why;  // for Damaged
  // The samples of the blocks, counted from sample 0 without a gap.
  std::uint64_t samples = 0;
  // The total the first block states; -1 when it says it is unknown.
  std::int64_t stated = -1;
  bool dsd = false;  // DSD audio, whose decoded samples are counted otherwise
};

// Walks every block header from the start of the file (after ID3v2 tags in
// front). Bytes outside the blocks (tags, other data) are allowed, but the
// blocks must run from sample 0 on, each where the one before ended, the
// last one whole, and hold the total the file states: a copy cut at its
// start, a block lost or a changed header shows here, where a decoder may
// skip the block and call the rest whole.
WavPackBlocks scanWavPackBlocks(int fd);

}  // namespace varelune::base
