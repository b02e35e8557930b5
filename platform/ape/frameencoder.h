#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ape/nnfilter.h"
#include "platform/ape/predictor.h"
#include "platform/ape/rangeencoder.h"

namespace varelune::ape {

// Codes the frames of one file: stereo is turned into a difference (Y) and a
// mid (X) stream, each stream goes through the two prediction stages and
// the level's filters, and the residues of both streams are coded in turn
// through one range coder. Every frame starts from a fresh state.
class FrameEncoder {
 public:
  FrameEncoder(int channels, int level);

  void begin();
  // Codes the next blocks of the frame (channel1 is ignored for mono).
  void encode(const std::int32_t *channel0, const std::int32_t *channel1, int blocks);
  // Ends the frame whose PCM bytes had this CRC-32; its logical bytes are
  // returned, valid until begin().
  std::span<const std::uint8_t> finish(std::uint32_t pcmCrc);

 private:
  struct Stream {
    StagePredictor predictor;
    std::vector<NNFilter> filters;
    std::uint32_t adaptiveSum = RangeEncoder::kInitialSum;
    std::vector<std::int32_t> values;
    void reset();
    void makeRoom(int blocks);
  };

  void encodeMono(const std::int32_t *channel, int blocks);
  void encodeStereo(const std::int32_t *channel0, const std::int32_t *channel1, int blocks);

  int channels_;
  Stream y_;
  Stream x_;
  // The stereo streams' inputs, and Y's cross input: X one block earlier.
  std::vector<std::int32_t> yInput_;
  std::vector<std::int32_t> xInput_;
  std::vector<std::int32_t> previousX_;
  RangeEncoder coder_;
};

// PCM bytes of a WAV data chunk to per-channel values (8-bit less 128).
void pcmToChannels(const std::uint8_t *pcm, int bitsPerSample, int channels, int blocks,
                   std::int32_t *channel0, std::int32_t *channel1);

}  // namespace varelune::ape
