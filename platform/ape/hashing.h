#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct AVMD5;

namespace varelune::ape {

// CRC-32 as zlib computes it (reflected 0xEDB88320, inverted in and out).
class Crc32 {
 public:
  void update(const void *data, std::size_t count);
  std::uint32_t value() const { return state_ ^ 0xFFFFFFFFu; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5 &) = delete;
  Md5 &operator=(const Md5 &) = delete;

  bool valid() const { return context_ != nullptr; }
  void update(const void *data, std::size_t count);
  std::array<std::uint8_t, 16> finish();

 private:
  AVMD5 *context_;
};

}  // namespace varelune::ape
