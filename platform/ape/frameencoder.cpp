/*
 * Encodes one APE frame from PCM samples. Each channel stream passes through its StagePredictor,
 * then the level's NNFilter stages in order, then a range coder that produces the frame bytes.
 * begin() must run before each frame to reset the streams, the coder and the carried X sample.
 * encode() may then be called for successive chunks, and finish() flushes the coder and fills the
 * four bytes reserved at the start with the CRC word. Stereo is coded as a difference Y and a mid
 * value X in two streams.
 */
#include "platform/ape/frameencoder.h"

namespace varelune::ape {
namespace {

constexpr std::size_t kCrcWordBytes = 4;

struct FilterSpec {
  int order;
  int shift;
};

// The filters of each level in the order the encoder applies them (the
// decoder undoes them from the last to the first).
std::vector<FilterSpec> filtersForLevel(int level) {
  // Level 1000 and any unlisted level get no filters.
  switch (level) {
    case 2000:
      return {{16, 11}};
    case 3000:
      return {{64, 11}};
    case 4000:
      return {{256, 13}, {32, 10}};
    default:
      return {};
  }
}

template <int Bytes>
std::int32_t sampleAt(const std::uint8_t *p) {
  if constexpr (Bytes == 1) {
    // 8-bit samples are unsigned and recentred: 0 becomes -128 and 255 becomes 127.
    return std::int32_t(p[0]) - 128;
  } else if constexpr (Bytes == 2) {
    return std::int16_t(std::uint16_t(p[0] | p[1] << 8));
  } else {
    const std::uint32_t raw =
        std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    // Shifting left by 8 and then arithmetically right by 8 sign-extends bit 23, so 0xFFFFFF
    // becomes -1.
    return std::int32_t(raw << 8) >> 8;
  }
}

// The PCM is interleaved, channel 0 then channel 1 for each block; channel1 is not touched for
// mono.
template <int Bytes>
void splitChannels(const std::uint8_t *pcm, int channels, int blocks, std::int32_t *channel0,
                   std::int32_t *channel1) {
  if (channels == 1) {
    for (int t = 0; t < blocks; ++t) channel0[t] = sampleAt<Bytes>(pcm + t * Bytes);
    return;
  }
  for (int t = 0; t < blocks; ++t) {
    channel0[t] = sampleAt<Bytes>(pcm + 2 * t * Bytes);
    channel1[t] = sampleAt<Bytes>(pcm + (2 * t + 1) * Bytes);
  }
}

}  // namespace

void FrameEncoder::Stream::reset() {
  predictor.reset();
  for (NNFilter &f : filters) f.reset();
  adaptiveSum = RangeEncoder::kInitialSum;
}

void FrameEncoder::Stream::makeRoom(int blocks) {
  // The buffers only grow, so later smaller chunks reuse them.
  if (int(values.size()) < blocks) values.resize(blocks);
}

FrameEncoder::FrameEncoder(int channels, int level) : channels_(channels) {
  for (const FilterSpec &spec : filtersForLevel(level)) {
    y_.filters.emplace_back(spec.order, spec.shift);
    x_.filters.emplace_back(spec.order, spec.shift);
  }
}

void FrameEncoder::begin() {
  y_.reset();
  x_.reset();
  // Reserves the leading CRC word bytes that finish() overwrites.
  coder_.reset(kCrcWordBytes);
  // Starts with a single zero, so the first block of a frame sees a previous X of 0.
  previousX_.assign(1, 0);
}

void FrameEncoder::encode(const std::int32_t *channel0, const std::int32_t *channel1, int blocks) {
  if (channels_ == 1) {
    encodeMono(channel0, blocks);
  } else {
    encodeStereo(channel0, channel1, blocks);
  }
}

void FrameEncoder::encodeMono(const std::int32_t *channel, int blocks) {
  y_.makeRoom(blocks);
  y_.predictor.compress(channel, nullptr, y_.values.data(), blocks);
  for (NNFilter &f : y_.filters) f.compress(y_.values.data(), blocks);
  coder_.encode(y_.values.data(), y_.adaptiveSum, blocks);
}

// Each stage runs over the chunk for both streams side by side.
void FrameEncoder::encodeStereo(const std::int32_t *channel0, const std::int32_t *channel1,
                                int blocks) {
  y_.makeRoom(blocks);
  x_.makeRoom(blocks);
  if (int(yInput_.size()) < blocks) {
    yInput_.resize(blocks);
    xInput_.resize(blocks);
  }
  // previousX_[t] is X(t - 1); its first entry carries over from the last call.
  previousX_.resize(std::size_t(blocks) + 1);
  for (int t = 0; t < blocks; ++t) {
    // Division truncates toward zero: L=10 and R=3 give Y=-7 and X=10+(-3)=7.
    const std::int32_t y = channel1[t] - channel0[t];
    const std::int32_t x = channel0[t] + y / 2;
    yInput_[t] = y;
    xInput_[t] = x;
    previousX_[t + 1] = x;
  }
  // Y is predicted with the previous X as its side input, and X with the current Y.
  StagePredictor::compressPair(y_.predictor, {yInput_.data(), previousX_.data(), y_.values.data()},
                               x_.predictor, {xInput_.data(), yInput_.data(), x_.values.data()},
                               blocks);
  // Carries the last X of this chunk into slot 0 for the next chunk.
  previousX_[0] = previousX_[blocks];
  for (std::size_t f = 0; f < y_.filters.size(); ++f) {
    NNFilter::compressPair(y_.filters[f], y_.values.data(), x_.filters[f], x_.values.data(),
                           blocks);
  }
  coder_.encodePairs(y_.values.data(), y_.adaptiveSum, x_.values.data(), x_.adaptiveSum, blocks);
}

std::span<const std::uint8_t> FrameEncoder::finish(std::uint32_t pcmCrc) {
  const std::span<std::uint8_t> bytes = coder_.flush();
  // The frame starts with the CRC word, big-endian, known only now.
  const std::uint32_t word = pcmCrc >> 1;
  bytes[0] = std::uint8_t(word >> 24);
  bytes[1] = std::uint8_t(word >> 16);
  bytes[2] = std::uint8_t(word >> 8);
  bytes[3] = std::uint8_t(word);
  return bytes;
}

void pcmToChannels(const std::uint8_t *pcm, int bitsPerSample, int channels, int blocks,
                   std::int32_t *channel0, std::int32_t *channel1) {
  switch (bitsPerSample) {
    case 8:
      return splitChannels<1>(pcm, channels, blocks, channel0, channel1);
    case 16:
      return splitChannels<2>(pcm, channels, blocks, channel0, channel1);
    // Every depth other than 8 and 16 is read as 3-byte samples.
    default:
      return splitChannels<3>(pcm, channels, blocks, channel0, channel1);
  }
}

}  // namespace varelune::ape
