#include "platform/ape/hashing.h"

extern "C" {
#include <libavutil/crc.h>
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

namespace varelune::ape {

void Crc32::update(const void *data, std::size_t count) {
  static const AVCRC *table = av_crc_get_table(AV_CRC_32_IEEE_LE);
  state_ = av_crc(table, state_, static_cast<const std::uint8_t *>(data), count);
}

Md5::Md5() : context_(av_md5_alloc()) {
  if (context_ != nullptr) av_md5_init(context_);
}

Md5::~Md5() {
  av_free(context_);
}

void Md5::update(const void *data, std::size_t count) {
  const auto *bytes = static_cast<const std::uint8_t *>(data);
  av_md5_update(context_, bytes, count);
}

std::array<std::uint8_t, 16> Md5::finish() {
  std::array<std::uint8_t, 16> digest{};
  av_md5_final(context_, digest.data());
  return digest;
}

}  // namespace varelune::ape
