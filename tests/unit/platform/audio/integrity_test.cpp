// The FLAC checks that do not need a file: the frame CRC against the
// format's own check value and a bit-by-bit computation at every length,
// frame headers against STREAMINFO (each way a header states its rate,
// with numbers of every length), and the packing of 24-bit samples.
#include "platform/audio/integrity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using varelune::audio::flacCrc16;
using varelune::audio::flacFrameCrcHolds;
using varelune::audio::flacFrameDisagrees;
using varelune::audio::FlacStreamInfo;
using varelune::audio::packHigh24;

namespace {

std::uint16_t crcBitByBit(const std::vector<std::uint8_t> &bytes) {
  std::uint16_t crc = 0;
  for (std::uint8_t byte : bytes) {
    crc ^= static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
  }
  return crc;
}

std::uint8_t crc8(const std::vector<std::uint8_t> &bytes) {
  std::uint8_t crc = 0;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

TEST(FlacCrc, IsTheFormatsCrc16AtEveryLength) {
  const std::vector<std::uint8_t> check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(flacCrc16(check.data(), check.size()), 0xFEE8);
  // Short runs byte by byte, long ones sixteen bytes a step, with every
  // remainder; and frames of the sizes FLAC writes.
  std::vector<std::uint8_t> bytes;
  std::uint32_t seed = 1;
  for (int length = 0; length < 300; ++length) {
    EXPECT_EQ(flacCrc16(bytes.data(), bytes.size()), crcBitByBit(bytes)) << length;
    seed = seed * 1103515245u + 12345u;
    bytes.push_back(static_cast<std::uint8_t>(seed >> 16));
  }
  for (std::size_t length : {4096u, 16387u, 65541u}) {
    std::vector<std::uint8_t> frame(length);
    for (auto &byte : frame)
      byte = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    EXPECT_EQ(flacCrc16(frame.data(), frame.size()), crcBitByBit(frame)) << length;
    // Off its alignment.
    EXPECT_EQ(flacCrc16(frame.data() + 1, frame.size() - 1),
              crcBitByBit(std::vector<std::uint8_t>(frame.begin() + 1, frame.end())))
        << length;
  }
  bytes.resize(40);
  // A frame ends with its CRC, big-endian: the whole comes to 0.
  const std::uint16_t crc = crcBitByBit(bytes);
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  bytes.push_back(static_cast<std::uint8_t>(crc));
  EXPECT_TRUE(flacFrameCrcHolds(bytes.data(), bytes.size()));
  bytes[7] ^= 0x10;
  EXPECT_FALSE(flacFrameCrcHolds(bytes.data(), bytes.size()));
}

// A frame header: sync, block size code 12 (4096), `rateCode`, channel and
// depth codes, the frame's number in `numberBytes` bytes, then what the
// rate code adds, and the header's CRC-8.
std::vector<std::uint8_t> header(int rateCode, int channelCode, int bitsCode, int numberBytes,
                                 std::vector<std::uint8_t> rateBytes = {}) {
  std::vector<std::uint8_t> bytes = {
      0xFF, 0xF8, static_cast<std::uint8_t>(0xC0 | rateCode),
      static_cast<std::uint8_t>((channelCode << 4) | (bitsCode << 1))};
  if (numberBytes == 1) {
    bytes.push_back(0x21);
  } else {
    bytes.push_back(static_cast<std::uint8_t>(0xFF << (8 - numberBytes)));
    for (int i = 1; i < numberBytes; ++i) bytes.push_back(0x80 | i);
  }
  bytes.insert(bytes.end(), rateBytes.begin(), rateBytes.end());
  bytes.push_back(crc8(bytes));
  bytes.resize(bytes.size() + 16, 0);  // the subframes
  return bytes;
}

TEST(FlacFrames, DisagreeOnlyWhereTheirHeaderStatesOtherThanStreamInfo) {
  FlacStreamInfo info;
  info.rate = 44100;
  info.channels = 2;
  info.bits = 16;
  struct Case {
    const char *name;
    std::vector<std::uint8_t> frame;
    bool disagrees;
  };
  const Case cases[] = {
      {"the same", header(9, 1, 4, 1), false},
      {"all from STREAMINFO", header(0, 1, 0, 1), false},
      {"joint stereo", header(9, 10, 4, 1), false},
      {"a number of seven bytes", header(9, 8, 4, 7), false},
      {"48 kHz", header(10, 1, 4, 1), true},
      {"one channel", header(9, 0, 4, 1), true},
      {"six channels", header(9, 5, 4, 3), true},
      {"24 bits", header(9, 1, 6, 1), true},
      {"44 kHz in kHz", header(12, 1, 4, 2, {44}), true},
      {"44100 Hz in Hz", header(13, 1, 4, 2, {0xAC, 0x44}), false},
      {"44100 Hz in tens", header(14, 1, 4, 1, {0x11, 0x3A}), false},
      {"44110 Hz in tens", header(14, 1, 4, 1, {0x11, 0x3B}), true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(flacFrameDisagrees(c.frame.data(), c.frame.size(), info), c.disagrees) << c.name;
  // A header that fails its own check is damage, which is not told here.
  std::vector<std::uint8_t> damaged = header(10, 1, 4, 1);
  damaged[5] ^= 0x01;
  EXPECT_FALSE(flacFrameDisagrees(damaged.data(), damaged.size(), info));
  const std::vector<std::uint8_t> notAFrame(32, 0);
  EXPECT_FALSE(flacFrameDisagrees(notAFrame.data(), notAFrame.size(), info));
}

TEST(Samples, PackIntoTheirHighThreeBytes) {
  for (std::size_t count = 0; count < 10; ++count) {
    std::vector<std::int32_t> samples(count);
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < count; ++i) {
      samples[i] = static_cast<std::int32_t>(0x81234500u + i * 0x01010100u) * (i % 2 ? -1 : 1);
      const auto value = static_cast<std::uint32_t>(samples[i]);
      for (int b = 1; b < 4; ++b) expected.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
    }
    std::vector<std::uint8_t> packed(count * 3);
    packHigh24(samples.data(), count, packed.data());
    EXPECT_EQ(packed, expected) << count;
  }
}

}  // namespace
