// Decompress and verify: the WAV comes back byte for byte, damage anywhere
// is found, and a failed or stopped operation leaves no output.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "apetestsignals.h"
#include "platform/ape/errors.h"
#include "platform/ape/macdll.h"
#include "tests/support/fixtures.h"

using namespace ape_test;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Every progress value the callback receives, in order. The callback gets only the value, so its
// state lives in these globals.
std::vector<std::int32_t> gReported;
// When set, the first report at or above gStopAt writes 1 here. A gStopAt of -1 turns this off.
std::int32_t *gKillFlag = nullptr;
std::int32_t gStopAt = -1;

void recordProgress(std::int32_t value) {
  gReported.push_back(value);
  if (gKillFlag != nullptr && gStopAt >= 0 && value >= gStopAt) *gKillFlag = 1;
}

// An ID3v2 tag of 300 bytes with one text frame: version 3, or version 4
// with the footer its flags announce.
QByteArray id3v2Tag(char version = 3, char flags = 0) {
  // A TIT2 frame of 16 bytes: its header gives a size of 6, an encoding byte of 0 and then
  // "Title". 284 zero bytes pad the frame to 300.
  const QByteArray frame = QByteArray("TIT2\0\0\0\x06\0\0\0Title", 16) + QByteArray(284, '\0');
  // A 10-byte header. The synchsafe size bytes 0x02, 0x2C give 2×128+44 = 300, matching the frame.
  QByteArray tag = QByteArray("ID3", 3) + version + '\0' + flags + QByteArray("\0\0\x02\x2C", 4);
  tag += frame;
  // Flag 0x10 announces a footer, a copy of the header starting with "3DI". That makes the tag 320
  // bytes instead of 310.
  if (flags & 0x10)
    tag += QByteArray("3DI", 3) + version + '\0' + flags + QByteArray("\0\0\x02\x2C", 4);
  return tag;
}

class ApeDecodeTest : public ::testing::Test {
 protected:
  // The globals outlive each test, so they are reset before every test.
  void SetUp() override {
    gReported.clear();
    gKillFlag = nullptr;
    gStopAt = -1;
    // Two and a bit frames with chunks before and after the data.
    const PcmFormat format{16, 2, 44100};
    // At level 2000 a frame holds 73728 blocks, so this gives two full frames and a last frame of
    // 1001 blocks.
    wav = makeWav(format, makePcm(Signal::Tones, format, 2 * 73728 + 1001), true);
    writeFile(path("in.wav"), wav);
    // An ASSERT in SetUp stops the test before its body runs.
    ASSERT_EQ(macdll::CompressFile(name("in.wav"), name("in.ape"), 2000, nullptr, nullptr, nullptr),
              0);
    ape = readFile(path("in.ape"));
  }
  QString path(const char *file) const { return dir.filePath(QString::fromLatin1(file)); }
  // The encoded bytes are kept in names, so the returned pointer stays valid while macdll uses it,
  // even when two names are made in one call.
  const char *name(const char *file) {
    names.push_back(QFile::encodeName(path(file)));
    return names.back().constData();
  }
  // Hidden files count too, so any output or leftover file under any name changes the total.
  int fileCount() const {
    return int(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size());
  }

  QTemporaryDir dir;
  QByteArray wav;
  QByteArray ape;
  std::vector<QByteArray> names;
};

TEST_F(ApeDecodeTest, DecompressGivesBackTheWavBytesAndProgressReachesTheEnd) {
  std::int32_t percent = -1;
  std::int32_t kill = 0;
  ASSERT_EQ(
      macdll::DecompressFile(name("in.ape"), name("out.wav"), &percent, &recordProgress, &kill), 0);
  EXPECT_EQ(readFile(path("out.wav")), wav);
  // Progress is scaled so that 100000 is the whole file.
  EXPECT_EQ(percent, 100000);
  ASSERT_FALSE(gReported.empty());
  EXPECT_TRUE(std::is_sorted(gReported.begin(), gReported.end()));
  EXPECT_EQ(gReported.back(), 100000);
}

// One verdict for one file: what verification refuses, decompression
// refuses too, and leaves no WAV.
TEST_F(ApeDecodeTest, VerifyAndDecompressFindOneFlippedByteAnywhere) {
  // The undamaged file must verify first, so any later refusal is caused by the flipped byte.
  ASSERT_EQ(macdll::VerifyFile(name("in.ape"), nullptr, nullptr, nullptr), 0);
  // 12 bytes of seek table: one 4-byte entry for each of the three frames.
  const int seekBytes = 12;
  // A 52-byte descriptor, a 24-byte header, the seek table and the 44-byte stored WAV header come
  // first. The extra 20 bytes land inside the first frame.
  const int frames = 52 + 24 + seekBytes + 44 + 20;  // inside the audio frames
  struct Case {
    const char *part;
    int offset;
  } cases[] = {
      {"descriptor MD5", 40},
      {"header: blocks per frame", 60},
      {"header: sample rate", 52 + 20},
      {"seek table", 52 + 24 + 5},
      {"stored WAV header", 52 + 24 + seekBytes + 30},
      {"first frame", frames},
      {"middle of the frames", int(ape.size()) / 2},
      {"stored WAV trailer", int(ape.size()) - 3},
  };
  // The tag is put in front after the damage, so each offset is still counted from the descriptor.
  for (const QByteArray &front : {QByteArray(), id3v2Tag()}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.part) + (front.isEmpty() ? "" : ", after an ID3v2 tag"));
      QByteArray damaged = ape;
      damaged[c.offset] = char(damaged[c.offset] ^ 0x10);
      writeFile(path("damaged.ape"), front + damaged);
      EXPECT_NE(macdll::VerifyFile(name("damaged.ape"), nullptr, nullptr, nullptr), 0);
      EXPECT_NE(
          macdll::DecompressFile(name("damaged.ape"), name("out.wav"), nullptr, nullptr, nullptr),
          0);
      // A refused decompression leaves no WAV behind.
      EXPECT_FALSE(QFile::exists(path("out.wav")));
    }
  }
}

// A file cut short anywhere is damaged, also by a single byte.
TEST_F(ApeDecodeTest, ACutFileIsDamagedOnEveryOperation) {
  // Cut 1, 3, half the size, or all but 100 bytes from the end. Every cut must give the checksum
  // error on both operations.
  for (const qsizetype cut : {qsizetype(1), qsizetype(3), ape.size() / 2, ape.size() - 100}) {
    SCOPED_TRACE(cut);
    writeFile(path("cut.ape"), ape.left(ape.size() - cut));
    EXPECT_EQ(macdll::VerifyFile(name("cut.ape"), nullptr, nullptr, nullptr),
              varelune::ape::kErrorInvalidChecksum);
    EXPECT_EQ(macdll::DecompressFile(name("cut.ape"), name("out.wav"), nullptr, nullptr, nullptr),
              varelune::ape::kErrorInvalidChecksum);
    EXPECT_FALSE(QFile::exists(path("out.wav")));
  }
}

// Taggers put ID3v2 tags in front of APE files; readers skip them (the seek
// table still counts from the descriptor).
TEST_F(ApeDecodeTest, ID3v2TagsInFrontAreSkipped) {
  // A version 3 tag (310 bytes), a version 4 tag with a footer (320), and both one after another
  // (630).
  const QByteArray fronts[] = {id3v2Tag(), id3v2Tag(4, 0x10), id3v2Tag() + id3v2Tag(4, 0x10)};
  for (const QByteArray &front : fronts) {
    SCOPED_TRACE(front.size());
    writeFile(path("tagged.ape"), front + ape);
    EXPECT_EQ(macdll::VerifyFile(name("tagged.ape"), nullptr, nullptr, nullptr), 0);
    // Each round starts with no out.wav, so the comparison reads only this round's output.
    QFile::remove(path("out.wav"));
    ASSERT_EQ(
        macdll::DecompressFile(name("tagged.ape"), name("out.wav"), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(readFile(path("out.wav")), wav);
  }
}

TEST_F(ApeDecodeTest, ADamagedFrameFailsDecompressionAndLeavesNoWav) {
  QByteArray damaged = ape;
  // Flips the lowest bit of the byte in the middle of the file.
  damaged[int(ape.size()) / 2] = char(damaged[int(ape.size()) / 2] ^ 0x01);
  writeFile(path("damaged.ape"), damaged);
  const int before = fileCount();
  const int code =
      macdll::DecompressFile(name("damaged.ape"), name("out.wav"), nullptr, nullptr, nullptr);
  // Either the checksum error or a frame error is accepted for this damage.
  EXPECT_TRUE(code == varelune::ape::kErrorInvalidChecksum ||
              code == varelune::ape::kErrorDecompressingFrame)
      << code;
  // The count is unchanged, so neither the WAV nor any temporary file is left.
  EXPECT_EQ(fileCount(), before);
}

TEST_F(ApeDecodeTest, TheKillFlagStopsEachOperationWithNoOutputLeft) {
  // Counted once before the loop. Every operation must leave the same count.
  const int before = fileCount();
  for (const char *operation : {"compress", "decompress", "verify"}) {
    SCOPED_TRACE(operation);
    gReported.clear();
    std::int32_t kill = 0;
    std::int32_t percent = 0;
    // Points at this round's local flag, so the report at 20000 (a fifth of the 100000 scale)
    // stops this operation.
    gKillFlag = &kill;
    gStopAt = 20000;
    int code = 0;
    if (std::string(operation) == "compress") {
      code = macdll::CompressFile(name("in.wav"), name("new.ape"), 4000, &percent, &recordProgress,
                                  &kill);
    } else if (std::string(operation) == "decompress") {
      code =
          macdll::DecompressFile(name("in.ape"), name("out.wav"), &percent, &recordProgress, &kill);
    } else {
      code = macdll::VerifyFile(name("in.ape"), &percent, &recordProgress, &kill);
    }
    EXPECT_EQ(code, varelune::ape::kErrorUserStoppedProcessing);
    // The last percent written stays below the whole.
    EXPECT_LT(percent, 100000);
    EXPECT_EQ(fileCount(), before);
  }
}

TEST_F(ApeDecodeTest, FilesThatAreNotApeAreRefused) {
  // The file starts with the same four bytes "MAC " as a real file but is only text.
  writeFile(path("text.ape"), "MAC not really an APE file at all, just text");
  QByteArray otherVersion = ape;
  // Byte 4 is the low byte of the stored 3990. Setting it to 0x90 makes the version 0x0F90, which
  // is 3984.
  otherVersion[4] = char(0x90);  // 3984
  writeFile(path("version.ape"), otherVersion);
  // The first third of a valid file.
  writeFile(path("short.ape"), ape.left(ape.size() / 3));
  // missing.ape is never written, so it tests a path that does not exist.
  for (const char *file : {"text.ape", "version.ape", "short.ape", "missing.ape"}) {
    SCOPED_TRACE(file);
    EXPECT_NE(macdll::VerifyFile(name(file), nullptr, nullptr, nullptr), 0);
    EXPECT_NE(macdll::DecompressFile(name(file), name("out.wav"), nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(QFile::exists(path("out.wav")));
  }
}

}  // namespace
