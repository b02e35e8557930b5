#include "platform/ape/hashing.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace varelune::ape {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// tables[k][b]: the CRC of byte b followed by k zero bytes, so that eight
// bytes are folded in with eight look-ups.
struct CrcTables {
  std::uint32_t tables[8][256];

  constexpr CrcTables() : tables() {
    for (std::uint32_t b = 0; b < 256; ++b) {
      std::uint32_t crc = b;
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? kPolynomial : 0);
      tables[0][b] = crc;
    }
    for (int k = 1; k < 8; ++k) {
      for (int b = 0; b < 256; ++b) {
        const std::uint32_t previous = tables[k - 1][b];
        tables[k][b] = (previous >> 8) ^ tables[0][previous & 0xFF];
      }
    }
  }
};

constexpr CrcTables kCrc;

std::uint32_t loadLittleEndian32(const std::uint8_t *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

}  // namespace

void Crc32::update(const void *data, std::size_t count) {
  const auto *p = static_cast<const std::uint8_t *>(data);
  const auto &t = kCrc.tables;
  std::uint32_t crc = state_;
  for (; count >= 8; count -= 8, p += 8) {
    const std::uint32_t low = loadLittleEndian32(p) ^ crc;
    const std::uint32_t high = loadLittleEndian32(p + 4);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
  }
  for (; count > 0; --count) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
  state_ = crc;
}

void Md5::update(const void *data, std::size_t count) {
  hash_.addData(QByteArrayView(static_cast<const char *>(data), qsizetype(count)));
}

std::array<std::uint8_t, 16> Md5::finish() {
  const QByteArrayView digest = hash_.resultView();
  std::array<std::uint8_t, 16> out{};
  std::memcpy(out.data(), digest.data(), std::min<std::size_t>(out.size(), digest.size()));
  return out;
}

}  // namespace varelune::ape
