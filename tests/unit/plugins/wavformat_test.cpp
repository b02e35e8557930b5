/*
 * Checks readWavHeader on built headers, and the fields canonicalWavHeader writes. The helpers
 * assemble RIFF files from chunks with little-endian fields, and readBytes writes them to a
 * temporary file and reads the header through an FdReader. Good cases give the format and data
 * length the reader must report. Bad cases give a phrase its error message must contain.
 */
#include "plugins/common/wavformat.h"

#include <QTemporaryFile>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace varelune::plugins;

namespace {

QByteArray chunk(const char *id, const QByteArray &body) {
  QByteArray out(id, 4);
  char size[4];
  qToLittleEndian<quint32>(body.size(), size);
  out.append(size, 4).append(body);
  // RIFF chunks start at even offsets, so an odd body gets a pad byte that the size field leaves
  // out.
  if (body.size() & 1) out.append('\0');
  return out;
}

QByteArray fmtBody(int tag, int channels, int rate, int bits, int align = -1) {
  QByteArray body(16, '\0');
  qToLittleEndian<quint16>(tag, body.data());
  qToLittleEndian<quint16>(channels, body.data() + 2);
  qToLittleEndian<quint32>(rate, body.data() + 4);
  // Bytes per second, e.g. 44100 * 2 * 16 / 8 = 176400 for the canonical case.
  qToLittleEndian<quint32>(rate * channels * bits / 8, body.data() + 8);
  // A negative align means the consistent value channels * bits / 8, e.g. 4 for 16-bit stereo;
  // bad_align passes 3 to break it.
  qToLittleEndian<quint16>(align < 0 ? channels * bits / 8 : align, body.data() + 12);
  qToLittleEndian<quint16>(bits, body.data() + 14);
  return body;
}

QByteArray extensiblePcm(int channels, int bits) {
  // Tag 0xFFFE takes a 24-byte extension: size 22, valid bits, a channel mask left zero and a
  // 16-byte subformat at offset 8.
  QByteArray body = fmtBody(0xFFFE, channels, 44100, bits);
  QByteArray extension(24, '\0');
  qToLittleEndian<quint16>(22, extension.data());
  qToLittleEndian<quint16>(bits, extension.data() + 2);
  const char guid[16] = {1,          0, 0, 0,          0, 0,    0x10,       0,
                         char(0x80), 0, 0, char(0xAA), 0, 0x38, char(0x9B), 0x71};
  extension.replace(8, 16, QByteArray(guid, 16));
  return body + extension;
}

QByteArray riff(const QByteArray &chunks) {
  // The RIFF size field holds the same fixed value for every file built here, whatever chunks
  // follow.
  return QByteArray("RIFF\x24\0\0\0WAVE", 12) + chunks;
}

// Only the data chunk's header: the good cases still read without any samples after it.
QByteArray dataChunkHeader(quint32 size) {
  char bytes[8] = {'d', 'a', 't', 'a'};
  qToLittleEndian(size, bytes + 4);
  return QByteArray(bytes, 8);
}

varelune::Result<WavStream> readBytes(const QByteArray &bytes) {
  QTemporaryFile file;
  EXPECT_TRUE(file.open());
  file.write(bytes);
  // Flushed so that the separately opened descriptor sees all the bytes.
  file.flush();
  const int fd = open(file.fileName().toUtf8().constData(), O_RDONLY);
  FdReader reader(fd);
  varelune::Result<WavStream> result = readWavHeader(reader, {8, 16});
  close(fd);
  return result;
}

struct Good {
  const char *name;
  QByteArray bytes;
  int channels, rate, bits;
  bool known;
  quint32 size;
};

// A data size of 0xFFFFFFFF reads as unknown length with dataBytes 0; odd_chunk_first makes the
// reader skip a padded 5-byte LIST before fmt and a fact chunk after it.
const Good kGood[] = {
    {"canonical", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + dataChunkHeader(400)), 2, 44100,
     16, true, 400},
    {"unknown_length", riff(chunk("fmt ", fmtBody(1, 1, 22050, 8)) + dataChunkHeader(0xFFFFFFFF)),
     1, 22050, 8, false, 0},
    {"odd_chunk_first",
     riff(chunk("LIST", QByteArray(5, 'x')) + chunk("fmt ", fmtBody(1, 2, 48000, 16)) +
          chunk("fact", QByteArray(4, '\0')) + dataChunkHeader(8)),
     2, 48000, 16, true, 8},
    {"extensible_pcm", riff(chunk("fmt ", extensiblePcm(2, 16)) + dataChunkHeader(4)), 2, 44100, 16,
     true, 4},
};

class GoodHeader : public ::testing::TestWithParam<Good> {};

TEST_P(GoodHeader, IsRead) {
  const Good &good = GetParam();
  const auto stream = readBytes(good.bytes);
  ASSERT_TRUE(stream.ok()) << stream.status.message;
  EXPECT_EQ(stream.value.format.channels, good.channels);
  EXPECT_EQ(stream.value.format.rate, quint32(good.rate));
  EXPECT_EQ(stream.value.format.bits, good.bits);
  EXPECT_EQ(stream.value.lengthKnown, good.known);
  EXPECT_EQ(stream.value.dataBytes, good.size);
}

INSTANTIATE_TEST_SUITE_P(Wav, GoodHeader, ::testing::ValuesIn(kGood),
                         [](const auto &info) { return std::string(info.param.name); });

struct Bad {
  const char *name;
  QByteArray bytes;
  const char *message;
};

// chunk_past_end has a LIST whose size runs past the end of the file, and no_data stops after fmt;
// both count as truncated.
const Bad kBad[] = {
    {"empty", QByteArray(), "no input"},
    {"short_text", QByteArray("hi\n"), "not a WAV"},
    {"riff_cut", QByteArray("RIFF\0\0", 6), "truncated"},
    {"not_wave", QByteArray("RIFF\0\0\0\0AVI LIST", 16), "not a WAV"},
    {"no_data", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16))), "truncated"},
    {"data_first", riff(dataChunkHeader(4) + chunk("fmt ", fmtBody(1, 2, 44100, 16))),
     "before its fmt"},
    {"float", riff(chunk("fmt ", fmtBody(3, 2, 44100, 32)) + dataChunkHeader(8)), "not PCM"},
    {"bits_24", riff(chunk("fmt ", fmtBody(1, 2, 44100, 24)) + dataChunkHeader(6)), "24 bits"},
    {"nine_channels", riff(chunk("fmt ", fmtBody(1, 9, 44100, 16)) + dataChunkHeader(18)),
     "channel count"},
    {"rate_zero", riff(chunk("fmt ", fmtBody(1, 2, 0, 16)) + dataChunkHeader(4)), "rate"},
    {"bad_align", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16, 3)) + dataChunkHeader(4)),
     "block align"},
    {"short_fmt", riff(chunk("fmt ", QByteArray(10, '\1')) + dataChunkHeader(4)), "too short"},
    {"chunk_past_end",
     riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + QByteArray("LIST\xff\0\0\0", 8)), "truncated"},
};

class BadHeader : public ::testing::TestWithParam<Bad> {};

TEST_P(BadHeader, IsRefusedWithItsReason) {
  const auto stream = readBytes(GetParam().bytes);
  EXPECT_FALSE(stream.ok());
  // Only the phrase is required, so a message may carry more detail around it.
  EXPECT_NE(stream.status.message.find(GetParam().message), std::string::npos)
      << stream.status.message;
}

INSTANTIATE_TEST_SUITE_P(Wav, BadHeader, ::testing::ValuesIn(kBad),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CanonicalWavHeader, CarriesTheFormatAndPadsOddSizes) {
  const auto header = canonicalWavHeader({1, 22050, 8}, 9);
  // Nine data bytes are padded to ten, so the RIFF size is 36 + 10, while the data size at offset
  // 40 stays 9.
  EXPECT_EQ(qFromLittleEndian<quint32>(header.data() + 4), 36u + 10u);
  EXPECT_EQ(qFromLittleEndian<quint32>(header.data() + 24), 22050u);
  EXPECT_EQ(qFromLittleEndian<quint32>(header.data() + 40), 9u);
  EXPECT_EQ(qFromLittleEndian<quint16>(header.data() + 34), 8u);
  // Five billion bytes do not fit in 32 bits, so the data size field is set to 0xFFFFFFFF.
  const auto huge = canonicalWavHeader({2, 44100, 16}, 5'000'000'000ull);
  EXPECT_EQ(qFromLittleEndian<quint32>(huge.data() + 40), 0xFFFFFFFFu);
}

}  // namespace
