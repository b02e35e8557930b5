#include "platform/audio/integrity.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>

namespace varelune::audio {

std::unique_ptr<FlacSignature> FlacSignature::of(const AVCodecParameters &parameters) {
  const std::uint8_t *info = parameters.extradata;
  int size = parameters.extradata_size;
  // STREAMINFO alone, or after "fLaC" and its block header.
  if (size >= 42 && std::memcmp(info, "fLaC", 4) == 0) {
    info += 8;
    size -= 8;
  }
  if (!info || size < 34) return nullptr;
  std::unique_ptr<FlacSignature> signature(new FlacSignature);
  std::copy(info + 18, info + 34, signature->stored_.begin());
  if (std::all_of(signature->stored_.begin(), signature->stored_.end(),
                  [](std::uint8_t b) { return b == 0; }))
    return nullptr;  // the encoder computed none
  signature->bits_ = (((info[12] & 0x01) << 4) | (info[13] >> 4)) + 1;
  signature->md5_ = av_md5_alloc();
  if (!signature->md5_) return nullptr;
  av_md5_init(signature->md5_);
  return signature;
}

FlacSignature::~FlacSignature() {
  av_free(md5_);
}

void FlacSignature::add(const AVFrame &frame) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  // FFmpeg's FLAC decoder gives 16 or 32 bits, packed or planar.
  const int width = (format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_S16P) ? 2 : 4;
  const bool planar = format == AV_SAMPLE_FMT_S16P || format == AV_SAMPLE_FMT_S32P;
  const int channels = frame.ch_layout.nb_channels;
  const int shift = width * 8 - bits_;
  const int outBytes = (bits_ + 7) / 8;
  const std::size_t need = static_cast<std::size_t>(frame.nb_samples) * channels * outBytes;
  if (capacity_ < need) {
    bytes_.reset(new std::uint8_t[need]);
    capacity_ = need;
  }
  std::uint8_t *out = bytes_.get();
  for (int i = 0; i < frame.nb_samples; ++i) {
    for (int c = 0; c < channels; ++c) {
      const std::size_t at =
          planar ? static_cast<std::size_t>(i) : static_cast<std::size_t>(i) * channels + c;
      const std::uint8_t *plane = frame.extended_data[planar ? c : 0];
      std::int32_t value = 0;
      if (width == 2)
        value = reinterpret_cast<const std::int16_t *>(plane)[at];
      else
        value = reinterpret_cast<const std::int32_t *>(plane)[at];
      value >>= shift;
      for (int b = 0; b < outBytes; ++b)
        *out++ = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * b));
    }
  }
  av_md5_update(md5_, bytes_.get(), need);
}

bool FlacSignature::matches() {
  std::array<std::uint8_t, 16> computed{};
  av_md5_final(md5_, computed.data());
  return computed == stored_;
}

}  // namespace varelune::audio
