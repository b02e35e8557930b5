// Byte-exact checks of the file layout: frames, padding, seek table and MD5
// against known vectors, and the refusals of bad WAV input.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

#include "apetestsignals.h"
#include "platform/ape/errors.h"
#include "platform/ape/macdll.h"
#include "tests/support/fixtures.h"

using namespace ape_test;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Packs each value as a little-endian 16-bit sample in the given order, so stereo vectors
// alternate left and right.
QByteArray pcm16(const std::vector<int> &samples) {
  QByteArray out;
  for (int s : samples) {
    char b[2];
    qToLittleEndian(std::int16_t(s), b);
    out.append(b, 2);
  }
  return out;
}

// The frame area of a one-frame file with a 44-byte header, back in logical
// byte order.
QByteArray logicalFrameArea(const QByteArray &ape) {
  // Reads the seek table size, the stored header size and the frame byte count from the descriptor
  // at offsets 16, 20 and 24.
  const auto seekBytes = qFromLittleEndian<std::uint32_t>(ape.constData() + 16);
  const auto headerData = qFromLittleEndian<std::uint32_t>(ape.constData() + 20);
  const auto frameBytes = qFromLittleEndian<std::uint32_t>(ape.constData() + 24);
  // Frames start after the 52-byte descriptor, the 24-byte header, the seek table and the stored
  // header.
  const QByteArray stored = ape.mid(int(52 + 24 + seekBytes + headerData), int(frameBytes));
  QByteArray logical;
  // Frames are stored as little-endian 32-bit words. Each group of four bytes is reversed, and a
  // tail shorter than four bytes is dropped.
  for (int i = 0; i + 4 <= stored.size(); i += 4) {
    for (int k = 3; k >= 0; --k) logical.append(stored[i + k]);
  }
  return logical;
}

// frameHex is the expected logical frame area, and md5Hex is the expected MD5 that the descriptor
// stores at byte 36.
struct Vector {
  const char *name;
  int channels;
  int level;
  std::vector<int> samples;
  const char *frameHex;
  const char *md5Hex;
};

class ApeFormatTest : public ::testing::Test {
 protected:
  // in.wav is overwritten on every call, and each call gets a new numbered output. The output path
  // is returned even on failure, so callers can check that no file was made.
  QString compress(const QByteArray &wav, int level, int *code = nullptr) {
    const QString in = dir.filePath(QStringLiteral("in.wav"));
    const QString out = dir.filePath(QStringLiteral("out%1.ape").arg(++count));
    writeFile(in, wav);
    const int result =
        macdll::CompressFile(QFile::encodeName(in).constData(), QFile::encodeName(out).constData(),
                             level, nullptr, nullptr, nullptr);
    if (code != nullptr) *code = result;
    return out;
  }
  QTemporaryDir dir;
  int count = 0;
};

TEST_F(ApeFormatTest, KnownVectorsAreWrittenByteForByte) {
  const Vector vectors[] = {
      {"mono level 1000",
       1,
       1000,
       {0, 1000, -1000, 32767, -32768, 5, 0, 7},
       "5ec600ac000020f20cf1af767b3a00157d77db6824000829"
       "85ea2aa2d6da94e02706e10000000000",
       "6a5d0671a2b94b21d113c8814877eb28"},
      {"stereo level 2000",
       2,
       2000,
       {100, -100, 200, 50, -300, 300, 32767, -32768, 0, 0, 1, 2},
       "4d4dc354003bbf51333ff7bc9afa780910008d718b0fc508ca0003a7d8a021520dfbff5700000000",
       "c2c6e2c48901db60ac38c3b40eb0c0e9"},
      {"stereo level 4000",
       2,
       4000,
       {100, -100, 200, 50, -300, 300, 32767, -32768, 0, 0, 1, 2},
       "4d4dc354003bbf51333ff7d7561a780910008d70742172"
       "28ca0003a25647eba8621df05b00000000",
       "618d767540d888845669e811dffa14c7"},
  };
  for (const Vector &v : vectors) {
    SCOPED_TRACE(v.name);
    PcmFormat format{16, v.channels, 44100};
    int code = -2;
    // -2 is never a result code, so a call that never sets code would fail the ASSERT.
    const QByteArray ape = readFile(compress(makeWav(format, pcm16(v.samples)), v.level, &code));
    ASSERT_EQ(code, 0);
    EXPECT_EQ(logicalFrameArea(ape).toHex().toStdString(), std::string(v.frameHex));
    // The 16 bytes from offset 36 are the stored MD5.
    EXPECT_EQ(ape.mid(36, 16).toHex().toStdString(), std::string(v.md5Hex));
  }
}

TEST_F(ApeFormatTest, SilentFramesGetHeaderSeekTableAndCrcs) {
  // 162496 silent stereo blocks: frames of 73728, 73728 and 15040 blocks.
  const PcmFormat format{16, 2, 44100};
  // 162496 = 2×73728 + 15040 blocks, at 4 bytes per 16-bit stereo block.
  const QByteArray ape = readFile(compress(makeWav(format, QByteArray(162496 * 4, '\0')), 2000));
  // 132 = 52 + 24 + 12 + 44: the descriptor, the header, the three seek entries and the stored WAV
  // header.
  ASSERT_GT(ape.size(), 132);
  EXPECT_EQ(ape.left(4), QByteArray("MAC "));
  // The version stored at byte 4.
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(ape.constData() + 4), 3990);
  EXPECT_EQ(qFromLittleEndian<std::uint32_t>(ape.constData() + 16), 12u);   // seek table
  EXPECT_EQ(qFromLittleEndian<std::uint32_t>(ape.constData() + 20), 44u);   // WAV header
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(ape.constData() + 52), 2000);  // level
  EXPECT_EQ(qFromLittleEndian<std::uint32_t>(ape.constData() + 56), 73728u);
  EXPECT_EQ(qFromLittleEndian<std::uint32_t>(ape.constData() + 60), 15040u);
  EXPECT_EQ(qFromLittleEndian<std::uint32_t>(ape.constData() + 64), 3u);
  // The seek table starts at 76, and its first entry is the first frame's offset, 132.
  EXPECT_EQ(qFromLittleEndian<std::uint32_t>(ape.constData() + 76), 132u);  // first frame
  const QByteArray area = logicalFrameArea(ape);
  // Each frame begins with its CRC word: crc32 >> 1, big-endian.
  EXPECT_EQ(area.left(4).toHex(), QByteArray("0d1c628c"));
  // Seek entries are file offsets. Subtracting 132 makes them offsets into the frame area.
  const auto second = qFromLittleEndian<std::uint32_t>(ape.constData() + 80) - 132;
  const auto third = qFromLittleEndian<std::uint32_t>(ape.constData() + 84) - 132;
  EXPECT_EQ(area.mid(int(second), 4).toHex(), QByteArray("0d1c628c"));
  // The third frame is shorter and holds other data, so its CRC differs from the first two.
  EXPECT_EQ(area.mid(int(third), 4).toHex(), QByteArray("7790d100"));
  // The MD5 covers header data, frames, trailer, header and seek table.
  const auto frameBytes = qFromLittleEndian<std::uint32_t>(ape.constData() + 24);
  QCryptographicHash md5(QCryptographicHash::Md5);
  // The stored WAV header starts at 88 = 52 + 24 + 12, after the seek table.
  md5.addData(ape.mid(88, 44));
  md5.addData(ape.mid(132, int(frameBytes)));
  md5.addData(ape.mid(52, 24));
  md5.addData(ape.mid(76, 12));
  EXPECT_EQ(ape.mid(36, 16), md5.result());
}

TEST_F(ApeFormatTest, UnsupportedInputIsRefusedWithItsCodeAndNoOutput) {
  const PcmFormat stereo{16, 2, 44100};
  // Channels at offset 22 become 3 and block align at 32 becomes 6 (3 × 2 bytes), so only the
  // channel count is unsupported.
  QByteArray threeChannels = makeWav({16, 2, 44100}, QByteArray(600, '\0'));
  qToLittleEndian(std::uint16_t(3), threeChannels.data() + 22);
  qToLittleEndian(std::uint16_t(6), threeChannels.data() + 32);
  QByteArray twelveBits = makeWav(stereo, QByteArray(400, '\0'));
  // Offset 34 holds the bits per sample.
  qToLittleEndian(std::uint16_t(12), twelveBits.data() + 34);
  QByteArray floatFormat = makeWav({32, 1, 44100}, QByteArray(400, '\0'));
  // Offset 20 is the WAV format tag, and 3 is the standard IEEE float format.
  qToLittleEndian(std::uint16_t(3), floatFormat.data() + 20);
  QByteArray zeroRate = makeWav(stereo, QByteArray(400, '\0'));
  // Offset 24 holds the sample rate.
  qToLittleEndian(std::uint32_t(0), zeroRate.data() + 24);
  struct Case {
    const char *name;
    QByteArray wav;
    int code;
  } cases[] = {
      {"not a WAV file", QByteArray("this is plain text, not audio"),
       varelune::ape::kErrorInvalidInputFile},
      {"three channels", threeChannels, varelune::ape::kErrorUnsupportedChannelCount},
      {"12-bit samples", twelveBits, varelune::ape::kErrorUnsupportedBitDepth},
      {"floating point", floatFormat, varelune::ape::kErrorUnsupportedFileType},
      {"sample rate 0", zeroRate, varelune::ape::kErrorUnsupportedSampleRate},
      {"no samples", makeWav(stereo, QByteArray()), varelune::ape::kErrorInputFileTooSmall},
      {"truncated header", makeWav(stereo, QByteArray(400, '\0')).left(30),
       varelune::ape::kErrorInvalidInputFile},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int code = -2;
    const QString out = compress(c.wav, 2000, &code);
    EXPECT_EQ(code, c.code);
    EXPECT_FALSE(QFile::exists(out));
  }
  // in.wav is the only file left, so no case leaves an output.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // in.wav only
}

TEST_F(ApeFormatTest, LevelsOutsideTheEncoderAreBadParameters) {
  const QByteArray wav = makeWav({16, 2, 44100}, makePcm(Signal::Tones, {16, 2, 44100}, 100));
  // 1500 shows that values between the accepted levels are refused too. 5000 and 6000 are above
  // 4000, and 0 and -1000 are below 1000.
  for (int level : {0, 999, 1500, 5000, 6000, -1000}) {
    int code = -2;
    const QString out = compress(wav, level, &code);
    EXPECT_EQ(code, varelune::ape::kErrorBadParameter) << level;
    EXPECT_FALSE(QFile::exists(out));
  }
}

TEST_F(ApeFormatTest, AnExistingOutputIsNeverReplaced) {
  const QByteArray wav = makeWav({16, 2, 44100}, makePcm(Signal::Tones, {16, 2, 44100}, 1000));
  const QString in = dir.filePath(QStringLiteral("in.wav"));
  const QString out = dir.filePath(QStringLiteral("taken.ape"));
  writeFile(in, wav);
  writeFile(out, "the user's own file");
  // Refused before any work: no progress is ever reported.
  static int reports;
  // Reset before use because a static keeps its value across repeated runs. It is static so the
  // lambda needs no capture.
  reports = 0;
  std::int32_t percent = 0;
  const int code = macdll::CompressFile(
      QFile::encodeName(in).constData(), QFile::encodeName(out).constData(), 2000, &percent,
      [](std::int32_t) { ++reports; }, nullptr);
  EXPECT_EQ(code, varelune::ape::kErrorInvalidOutputFile);
  EXPECT_EQ(reports, 0);
  // percent stays at the 0 the test set: the refusal comes before any progress is written.
  EXPECT_EQ(percent, 0);
  EXPECT_EQ(readFile(out), QByteArray("the user's own file"));
  // Only in.wav and the user's file: no output or temporary file was created.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

}  // namespace
