#pragma once

#include <QCryptographicHash>

#include <array>
#include <cstddef>
#include <cstdint>

namespace varelune::ape {

// CRC-32 as zlib computes it (reflected 0xEDB88320, inverted in and out),
// eight bytes a step.
class Crc32 {
 public:
  void update(const void *data, std::size_t count);
  std::uint32_t value() const { return state_ ^ 0xFFFFFFFFu; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

// Qt's own MD5: the encoder then needs no FFmpeg library loaded at all.
class Md5 {
 public:
  Md5() : hash_(QCryptographicHash::Md5) {}
  Md5(const Md5 &) = delete;
  Md5 &operator=(const Md5 &) = delete;

  bool valid() const { return true; }
  void update(const void *data, std::size_t count);
  std::array<std::uint8_t, 16> finish();

 private:
  QCryptographicHash hash_;
};

}  // namespace varelune::ape
