#pragma once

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

// MD5 (RFC 1321). Our own, like the CRC: the encoder then needs neither
// FFmpeg nor Qt loaded.
class Md5 {
 public:
  Md5() = default;
  Md5(const Md5 &) = delete;
  Md5 &operator=(const Md5 &) = delete;

  bool valid() const { return true; }
  void update(const void *data, std::size_t count);
  std::array<std::uint8_t, 16> finish();

 private:
  void compress(const std::uint8_t *block);

  std::uint32_t state_[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  std::uint64_t bytes_ = 0;  // hashed so far
  std::uint8_t pending_[64] = {};
};

}  // namespace varelune::ape
