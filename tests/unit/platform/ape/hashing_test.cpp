// The encoder's own CRC-32 and MD5 against their published check values,
// and on data fed in uneven pieces against Qt's MD5 and a CRC computed a
// bit at a time.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <random>
#include <string>
#include <vector>

#include "platform/ape/hashing.h"

using varelune::ape::Crc32;
using varelune::ape::Md5;

namespace {

// Reflected CRC-32 one bit at a time: start at all ones, shift right and XOR in 0xEDB88320
// whenever the dropped bit is 1, then invert at the end.
std::uint32_t crcBitByBit(const QByteArray &data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : data) {
    crc ^= std::uint8_t(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0);
  }
  return crc ^ 0xFFFFFFFFu;
}

// Feeds the given piece lengths in order, then whatever is left as one last piece, so an empty
// list hashes the data in one call.
std::string md5Hex(const QByteArray &data, const std::vector<int> &pieces = {}) {
  Md5 md5;
  int at = 0;
  for (int piece : pieces) {
    md5.update(data.constData() + at, std::size_t(piece));
    at += piece;
  }
  md5.update(data.constData() + at, std::size_t(data.size() - at));
  const auto digest = md5.finish();
  return QByteArray(reinterpret_cast<const char *>(digest.data()), 16).toHex().toStdString();
}

TEST(ApeHashing, Md5GivesTheRfcValues) {
  const struct {
    const char *text;
    const char *md5;
  } vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},

  };
  for (const auto &v : vectors) EXPECT_EQ(md5Hex(QByteArray(v.text)), v.md5) << v.text;
  // Eighty bytes, more than one 64-byte block.
  EXPECT_EQ(md5Hex(QByteArray("1234567890").repeated(8)), "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(ApeHashing, UnevenPiecesHashAsOneWhole) {
  std::mt19937 random(7);
  // Lengths around the 64-byte block and the 56-byte padding edge.
  for (int length : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 121, 1000, 70001}) {
    QByteArray data(length, '\0');
    for (char &c : data) c = char(random());
    std::vector<int> pieces;
    for (int left = length; left > 0;) {
      // Pieces are 0 to 96 bytes, zero-length updates included, and the last is cut to what
      // remains.
      const int piece = std::min<int>(left, int(random() % 97));
      pieces.push_back(piece);
      left -= piece;
    }
    EXPECT_EQ(md5Hex(data, pieces),
              QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toStdString())
        << length;
    Crc32 crc;
    int at = 0;
    for (int piece : pieces) {
      crc.update(data.constData() + at, std::size_t(piece));
      at += piece;
    }
    // The same pieces fed to Crc32 must give the CRC of the whole data.
    EXPECT_EQ(crc.value(), crcBitByBit(data)) << length;
  }
}

TEST(ApeHashing, Crc32GivesTheCheckValue) {
  Crc32 crc;
  // "123456789" is the standard check input, and 0xCBF43926 is its CRC-32.
  crc.update("123456789", 9);
  EXPECT_EQ(crc.value(), 0xCBF43926u);
}

}  // namespace
