/*
 * Checks the WAV header writer against the reader and against an outside prober. makeWavHeader
 * builds the bytes, le16 and le32 pick fields out of them at fixed offsets, and readBytes feeds
 * them back through readWavHeader. The cases cover when the header grows from 44 to 68 bytes,
 * lengths that do not fit 32 bits, skipping of other chunks, the error code of each broken input,
 * and whether a fixture probe of a written file sees its channels, sample format and length.
 */
#include "platform/base/wavheader.h"

#include <cstring>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

using namespace varelune::base;

namespace {

// The top byte is widened to 32 bits before its shift: promoted to int, a byte of 0x80 or more
// shifted by 24 would overflow.
std::uint32_t le32(const std::vector<std::uint8_t> &h, std::size_t at) {
  return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | std::uint32_t(h[at + 3]) << 24;
}
std::uint32_t le16(const std::vector<std::uint8_t> &h, std::size_t at) {
  return h[at] | h[at + 1] << 8;
}

// The lambda hands out the vector's bytes in order and returns fewer than asked at the end, then
// 0. Because at is captured by reference, each call goes on where the last stopped, so the reader
// sees a stream that can end short.
varelune::Result<WavInfo> readBytes(const std::vector<std::uint8_t> &bytes) {
  std::size_t at = 0;
  return readWavHeader([&](void *buffer, std::size_t size) {
    const std::size_t n = std::min(size, bytes.size() - at);
    if (n > 0) std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return n;
  });
}

// The expected total header size, format tag at offset 20 and, for the 68-byte form only, channel
// mask at offset 40.
struct HeaderCase {
  int channels;
  int bits;
  std::uint16_t tag;
  std::size_t size;
  std::uint32_t mask;
};

TEST(WavHeader, FormGrowsExtensibleBeyondStereoOr16Bits) {
  // Mono 8-bit and stereo 16-bit stay plain PCM in 44 bytes; 24 bits, or more than two channels,
  // takes the 68-byte extensible form.
  const HeaderCase cases[] = {
      {1, 8, kWavFormatPcm, 44, 0},
      {2, 16, kWavFormatPcm, 44, 0},
      {2, 24, kWavFormatExtensible, 68, 3},
      {6, 16, kWavFormatExtensible, 68, 0x3F},
      {8, 32, kWavFormatExtensible, 68, 0x63F},
  };
  for (const HeaderCase &c : cases) {
    WavFormat format;
    format.channels = c.channels;
    format.bits = c.bits;
    format.rate = 48000;
    const auto h = makeWavHeader(format, 4800);
    // The trace names the case by channels and bits, e.g. 624 for six channels of 16 bits.
    SCOPED_TRACE(c.channels * 100 + c.bits);
    ASSERT_EQ(h.size(), c.size);
    EXPECT_EQ(wavHeaderSize(format), c.size);
    EXPECT_EQ(le16(h, 20), c.tag);
    // The RIFF size leaves out its own id and size field: 44 - 8 + 4800 = 4836.
    EXPECT_EQ(le32(h, 4), c.size - 8 + 4800);
    EXPECT_EQ(le32(h, wavDataSizeOffset(format)), 4800u);
    EXPECT_EQ(le16(h, 32), static_cast<std::uint32_t>(format.blockAlign()));
    // Only the extensible form has the mask and the subformat, whose first two bytes hold the PCM
    // tag.
    if (c.size == 68) {
      EXPECT_EQ(le32(h, 40), c.mask);
      EXPECT_EQ(le16(h, 44), kWavFormatPcm);
    }
    const auto read = readBytes(h);
    ASSERT_TRUE(read) << read.status.message;
    EXPECT_EQ(read.value.format.channels, c.channels);
    EXPECT_EQ(read.value.format.bits, c.bits);
    // Even for the extensible form the reader reports the subformat's tag, not the extensible tag.
    EXPECT_EQ(read.value.format.formatTag, kWavFormatPcm);
    EXPECT_EQ(read.value.dataOffset, c.size);
    EXPECT_EQ(read.value.dataBytes, 4800u);
  }
}

TEST(WavHeader, SizesThatDoNotFitReadToTheEnd) {
  WavFormat format;
  for (const std::uint64_t data : {kWavUnknownLength, std::uint64_t{5'000'000'000}}) {
    const auto h = makeWavHeader(format, data);
    // Both the unknown length and 5 GB write all ones in the RIFF size and in the data size at
    // offset 40, so the reader takes the data as running to the end.
    EXPECT_EQ(le32(h, 4), 0xFFFFFFFFu);
    EXPECT_EQ(le32(h, 40), 0xFFFFFFFFu);
    const auto read = readBytes(h);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read.value.lengthKnown);
  }
  // An odd data size counts the pad byte in the RIFF size only.
  format.channels = 1;
  format.bits = 8;
  const auto odd = makeWavHeader(format, 9);
  // 36 is 44 - 8; the 9 data bytes count as 10 here with their pad, while the data size at 40
  // stays 9.
  EXPECT_EQ(le32(odd, 4), 36u + 10u);
  EXPECT_EQ(le32(odd, 40), 9u);
}

TEST(WavHeader, ReaderSkipsOtherChunksAndReportsTheirErrors) {
  WavFormat format;
  auto h = makeWavHeader(format, 4);
  // A LIST chunk of odd size (with its pad) between fmt and data.
  const std::uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Offset 36 is right after the fmt chunk (12 + 8 + 16), so the LIST chunk sits before data and
  // moves it by 12 bytes: 8 of header, 3 of body and 1 of pad.
  h.insert(h.begin() + 36, std::begin(list), std::end(list));
  const auto read = readBytes(h);
  ASSERT_TRUE(read) << read.status.message;
  EXPECT_EQ(read.value.dataOffset, 44u + sizeof list);

  struct Bad {
    std::vector<std::uint8_t> bytes;
    int code;
  };
  const auto full = makeWavHeader(format, 4);
  std::vector<std::uint8_t> noFormat = {'R', 'I', 'F', 'F', 0,   0,   0, 0, 'W', 'A',
                                        'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0,   0};
  // Empty input, an ID3 start, a header cut inside fmt after 30 bytes, three bytes of RIFF, and a
  // data chunk with no fmt before it.
  const Bad bad[] = {
      {{}, kWavNoInput},
      {{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kWavNotWav},
      {{full.begin(), full.begin() + 30}, kWavTruncated},
      {{'R', 'I', 'F'}, kWavTruncated},
      {noFormat, kWavBadFormat},
  };
  for (const Bad &b : bad) {
    const auto result = readBytes(b.bytes);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.status.code, b.code) << result.status.message;
  }
}

TEST(WavHeader, ExtensibleFloatKeepsItsSubFormat) {
  WavFormat format;
  format.formatTag = kWavFormatFloat;
  format.channels = 6;
  format.bits = 32;
  // Six channels of 32-bit float take the extensible form, and the reader hands back the float
  // subformat with the six-channel mask.
  const auto read = readBytes(makeWavHeader(format, 0));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read.value.extensible);
  EXPECT_EQ(read.value.format.formatTag, kWavFormatFloat);
  EXPECT_EQ(read.value.format.channelMask, 0x3Fu);
}

TEST(WavHeader, FfmpegReadsSixChannelsAnd24Bits) {
  QTemporaryDir dir;
  struct Case {
    int channels;
    int bits;
    const char *sampleFormat;
  };
  for (const Case c : {Case{6, 16, "s16"}, Case{2, 24, "s32"}}) {
    WavFormat format;
    format.channels = c.channels;
    format.bits = c.bits;
    // The product is taken in 64 bits: 4410 frames of silence follow the header.
    const std::uint64_t bytes = std::uint64_t(format.blockAlign()) * 4410;
    auto file = makeWavHeader(format, bytes);
    file.resize(file.size() + bytes, 0);
    const QString path = dir.filePath(QStringLiteral("c%1.wav").arg(c.channels));
    ASSERT_TRUE(testing_support::writeFile(
        path, QByteArray(reinterpret_cast<const char *>(file.data()), qsizetype(file.size()))));
    const auto info = testing_support::probeStream(path);
    EXPECT_EQ(info.channels, c.channels);
    // A 24-bit file is expected to be reported as s32.
    EXPECT_EQ(info.sampleFormat.toStdString(), c.sampleFormat);
    EXPECT_NEAR(testing_support::probeDuration(path), 0.1, 0.001);
  }
}

}  // namespace
