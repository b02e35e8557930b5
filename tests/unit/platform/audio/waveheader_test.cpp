/*
 * Checks the bytes makeWaveHeader returns by reading them back little-endian at fixed offsets. It
 * covers a 44-byte plain PCM header whose sizes follow the data length, and a 68-byte extensible
 * header for more than two channels or more than 16 bits. The riff size is the data length plus
 * 36, so 1000000 bytes give 1000036. The byte rate is rate times channels times bytes per sample,
 * so 44100 × 2 × 2 gives 176400.
 */
#include "platform/audio/waveheader.h"

#include <gtest/gtest.h>

#include <cstring>

using varelune::audio::makeWaveHeader;

namespace {

// Joins the four bytes at offset, lowest first, into one little-endian 32-bit field.
std::uint32_t at32(const std::vector<std::uint8_t> &h, int offset) {
  return std::uint32_t(h[offset]) | std::uint32_t(h[offset + 1]) << 8 |
         std::uint32_t(h[offset + 2]) << 16 | std::uint32_t(h[offset + 3]) << 24;
}
std::uint32_t at16(const std::vector<std::uint8_t> &h, int offset) {
  return std::uint32_t(h[offset]) | std::uint32_t(h[offset + 1]) << 8;
}

TEST(WaveHeader, FieldsAndSizes) {
  const struct {
    std::uint32_t rate, channels, bits;
    std::uint64_t data;
    bool exact;
    // When exact is false, both sizes are expected as 0xFFFFFFFF whatever the data length; for
    // 0xFFFFFFF0 bytes, the riff size (data plus 36) would pass 32 bits.
    std::uint32_t riffSize, dataSize, byteRate, blockAlign;
  } cases[] = {
      {44100, 2, 16, 1000000, true, 1000036, 1000000, 176400, 4},
      {48000, 1, 16, 96000, true, 96036, 96000, 96000, 2},
      {22050, 1, 8, 22050, true, 22086, 22050, 22050, 1},
      {44100, 2, 16, 1000000, false, 0xFFFFFFFF, 0xFFFFFFFF, 176400, 4},
      // Too big for 32 bits, or nothing known: "read to the end", never 0.
      {44100, 2, 16, 0xFFFFFFF0ull, true, 0xFFFFFFFF, 0xFFFFFFFF, 176400, 4},
      {44100, 2, 16, 0, true, 0xFFFFFFFF, 0xFFFFFFFF, 176400, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.data);
    const auto h = makeWaveHeader(c.rate, c.channels, c.bits, c.data, c.exact);
    ASSERT_EQ(h.size(), 44u);
    EXPECT_EQ(std::memcmp(h.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(h.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(std::memcmp(h.data() + 36, "data", 4), 0);
    EXPECT_EQ(at32(h, 4), c.riffSize);
    EXPECT_EQ(at32(h, 16), 16u);
    EXPECT_EQ(at16(h, 20), 1u);
    EXPECT_EQ(at16(h, 22), c.channels);
    EXPECT_EQ(at32(h, 24), c.rate);
    EXPECT_EQ(at32(h, 28), c.byteRate);
    EXPECT_EQ(at16(h, 32), c.blockAlign);
    EXPECT_EQ(at16(h, 34), c.bits);
    EXPECT_EQ(at32(h, 40), c.dataSize);
  }
}

// Encoders refuse a plain header for these: the extensible one carries the
// speaker positions.
TEST(WaveHeader, ExtensibleBeyondStereoOr16Bits) {
  const struct {
    std::uint32_t channels, bits, mask;
  } cases[] = {{6, 16, 0x3F}, {2, 24, 0x3}, {3, 16, 0xB}, {8, 24, 0x63F}};
  for (const auto &c : cases) {
    // Traces channels and bits as one number, so six channels at 16 bits shows as 616.
    SCOPED_TRACE(c.channels * 100 + c.bits);
    const auto h = makeWaveHeader(48000, c.channels, c.bits, 0, false);
    ASSERT_EQ(h.size(), 68u);
    // Format tag 0xFFFE marks the extensible layout, with valid bits at 38, the channel mask at 40
    // and the sub-format at 44, of which only the first two bytes are checked.
    EXPECT_EQ(at16(h, 20), 0xFFFEu);
    EXPECT_EQ(at16(h, 22), c.channels);
    EXPECT_EQ(at16(h, 38), c.bits);
    EXPECT_EQ(at32(h, 40), c.mask);
    EXPECT_EQ(at16(h, 44), 1u);  // PCM sub-format
    EXPECT_EQ(std::memcmp(h.data() + 60, "data", 4), 0);
    EXPECT_EQ(at32(h, 64), 0xFFFFFFFFu);
  }
}

}  // namespace
