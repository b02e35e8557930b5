/*
 * Checks BitWriter's codes against fixed bit strings and its handing over of finished bytes.
 * bitsOf expands the bytes most significant bit first and cuts the result at bitCount, so padding
 * in the last byte is never compared.
 */
#include "plugins/shortn32/bitwriter.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

using varelune::plugins::BitWriter;

namespace {

std::string bitsOf(const BitWriter &writer) {
  std::string text;
  const auto bytes = writer.allBytes();
  for (uint8_t byte : bytes)
    for (int bit = 7; bit >= 0; --bit) text += ((byte >> bit) & 1) ? '1' : '0';
  return text.substr(0, writer.bitCount());
}

// The expected strings read as a unary high part closed by a 1, then the low bits: uvar(9, 2) is 9
// >> 2 = 2 zeros, a 1, then 01, giving 00101; ulong(5) is uvar(3, 2) for the width, 111, then
// uvar(5, 3), 1101.
struct Code {
  const char *name;
  std::function<void(BitWriter &)> write;
  const char *bits;
};

// The codes as the format's decoders read them (MSB first).
const Code kCodes[] = {
    {"uvar_9_2", [](BitWriter &w) { w.uvar(9, 2); }, "00101"},
    {"uvar_0_0", [](BitWriter &w) { w.uvar(0, 0); }, "1"},
    {"uvar_byte", [](BitWriter &w) { w.uvar(0xA5, 8); }, "110100101"},
    {"svar_positive", [](BitWriter &w) { w.svar(3, 1); }, "0110"},  // 6 with 2 low bits
    {"svar_negative", [](BitWriter &w) { w.svar(-1, 0); }, "11"},   // 1 with 1 bit
    {"svar_minus_three", [](BitWriter &w) { w.svar(-3, 0); }, "0011"},
    {"ulong_5", [](BitWriter &w) { w.ulong(5); }, "1111101"},
    {"ulong_0", [](BitWriter &w) { w.ulong(0); }, "1001"},
    {"ulong_256", [](BitWriter &w) { w.ulong(256); }, "001011100000000"},
    {"put_32", [](BitWriter &w) { w.put(0x616A6B67, 32); }, "01100001011010100110101101100111"},
    {"zeros_70",
     [](BitWriter &w) {
       // The 70 zeros cross several bytes; the 1 after them shows that the count is exact.
       w.putZeros(70);
       w.put(1, 1);
     },
     "0000000000000000000000000000000000000000000000000000000000000000000000"
     "1"},
    {"pad",
     [](BitWriter &w) {
       // Three bits 001, then padToByte fills the byte with five zeros.
       w.put(1, 3);
       w.padToByte();
     },
     "00100000"},
};

class Codes : public ::testing::TestWithParam<Code> {};

TEST_P(Codes, WriteTheirBits) {
  BitWriter writer;
  GetParam().write(writer);
  EXPECT_EQ(bitsOf(writer), GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(BitWriter, Codes, ::testing::ValuesIn(kCodes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BitWriter, TakingBytesKeepsThePartialByteAndTheCount) {
  BitWriter writer;
  // Twelve bits: takeBytes hands over only the whole byte 0xAB and keeps the 4 bits of 0xC.
  writer.put(0xABC, 12);
  const auto first = writer.takeBytes();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], 0xAB);
  writer.put(0xD, 4);
  // bitCount keeps counting across takeBytes: 12 + 4 = 16.
  EXPECT_EQ(writer.bitCount(), 16u);
  const auto second = writer.takeBytes();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], 0xCD);
}

}  // namespace
