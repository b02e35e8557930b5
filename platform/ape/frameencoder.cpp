#include "platform/ape/frameencoder.h"

#include <utility>

namespace varelune::ape {
namespace {

struct FilterSpec {
  int order;
  int shift;
};

// The filters of each level in the order the encoder applies them (the
// decoder undoes them from the last to the first).
std::vector<FilterSpec> filtersForLevel(int level) {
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

void putBigEndian32(std::vector<std::uint8_t> &out, std::uint32_t v) {
  out.push_back(std::uint8_t(v >> 24));
  out.push_back(std::uint8_t(v >> 16));
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

}  // namespace

void FrameEncoder::Stream::reset() {
  predictor.reset();
  for (auto &f : filters) f->reset();
  adaptiveSum = RangeEncoder::kInitialSum;
}

void FrameEncoder::Stream::filter(int blocks) {
  for (auto &f : filters) f->compress(values.data(), blocks);
}

FrameEncoder::FrameEncoder(int channels, int level) : channels_(channels), coder_(bytes_) {
  for (const FilterSpec &spec : filtersForLevel(level)) {
    y_.filters.push_back(std::make_unique<NNFilter>(spec.order, spec.shift));
    x_.filters.push_back(std::make_unique<NNFilter>(spec.order, spec.shift));
  }
}

void FrameEncoder::begin(std::uint32_t pcmCrc) {
  y_.reset();
  x_.reset();
  previousX_ = 0;
  bytes_.clear();
  coder_.reset();
  putBigEndian32(bytes_, pcmCrc >> 1);
}

void FrameEncoder::encode(const std::int32_t *channel0, const std::int32_t *channel1, int blocks) {
  if (int(y_.values.size()) < blocks) {
    y_.values.resize(blocks);
    x_.values.resize(blocks);
  }
  if (channels_ == 1) {
    for (int t = 0; t < blocks; ++t) y_.values[t] = y_.predictor.compress(channel0[t], 0);
    y_.filter(blocks);
    for (int t = 0; t < blocks; ++t) coder_.encodeValue(y_.values[t], y_.adaptiveSum);
    return;
  }
  for (int t = 0; t < blocks; ++t) {
    const std::int32_t y = channel1[t] - channel0[t];
    const std::int32_t x = channel0[t] + y / 2;
    y_.values[t] = y_.predictor.compress(y, previousX_);
    x_.values[t] = x_.predictor.compress(x, y);
    previousX_ = x;
  }
  y_.filter(blocks);
  x_.filter(blocks);
  for (int t = 0; t < blocks; ++t) {
    coder_.encodeValue(y_.values[t], y_.adaptiveSum);
    coder_.encodeValue(x_.values[t], x_.adaptiveSum);
  }
}

const std::vector<std::uint8_t> &FrameEncoder::finish() {
  coder_.flush();
  return bytes_;
}

void pcmToChannels(const std::uint8_t *pcm, int bitsPerSample, int channels, int blocks,
                   std::int32_t *channel0, std::int32_t *channel1) {
  std::int32_t *out[2] = {channel0, channel1};
  for (int t = 0; t < blocks; ++t) {
    for (int c = 0; c < channels; ++c) {
      std::int32_t v;
      switch (bitsPerSample) {
        case 8:
          v = std::int32_t(pcm[0]) - 128;
          break;
        case 16:
          v = std::int16_t(std::uint16_t(pcm[0] | pcm[1] << 8));
          break;
        default: {
          const std::uint32_t raw =
              std::uint32_t(pcm[0]) | std::uint32_t(pcm[1]) << 8 | std::uint32_t(pcm[2]) << 16;
          v = std::int32_t(raw << 8) >> 8;
        }
      }
      out[c][t] = v;
      pcm += bitsPerSample / 8;
    }
  }
}

}  // namespace varelune::ape
