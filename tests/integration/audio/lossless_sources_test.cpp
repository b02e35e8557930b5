// APE, WavPack and TTA files read by the audio library as the program's
// other roads read them: ID3v2 tags in front are skipped, and a file whose
// own figures do not hold (an APE header byte that FFmpeg skips, an APE file
// cut by one byte, a WavPack that lost its first block or has a changed
// byte in its first header) never reads as whole.

#include "platform/ape/macdll.h"
#include "platform/audio/bass.h"
#include "tests/integration/audio/audiofixtures.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

// opened stays false and bytes empty when the open itself fails.
struct Outcome {
  bool opened = false;
  DWORD error = BASS_OK;  // of the open or of the read that failed
  QByteArray bytes;
};

// Opens the file as a decode-only stream, reads it to its end and frees it; when the open fails,
// only the open's error is returned.
Outcome decode(const QString &path) {
  Outcome outcome;
  const HSTREAM stream =
      BASS_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE);
  if (stream == 0) {
    outcome.error = BASS_ErrorGetCode();
    return outcome;
  }
  outcome.opened = true;
  const audio_testing::Outcome read = audio_testing::readAll(stream);
  outcome.error = read.error;
  outcome.bytes = read.bytes;
  BASS_StreamFree(stream);
  return outcome;
}

bool succeeds(const QString &program, const QStringList &arguments) {
  return testing_support::run(program, arguments).exitCode == 0;
}

// Builds an ID3v2 tag of the given major version: a ten-byte header whose syncsafe size bytes 0x01
// 0x00 give 128, then a 16-byte TIT2 frame (ten header bytes, six of payload) padded with zeros to
// those 128. The footer bit 0x10 adds a ten-byte footer, so id3v2Tag(3, 0) is 138 bytes and
// id3v2Tag(4, 0x10) is 148.
QByteArray id3v2Tag(char version, char flags) {
  QByteArray tag = QByteArray("ID3", 3) + version + '\0' + flags + QByteArray("\0\0\x01\x00", 4);
  tag += QByteArray("TIT2\0\0\0\x06\0\0\0Title", 16) + QByteArray(128 - 16, '\0');
  if (flags & 0x10)
    tag += QByteArray("3DI", 3) + version + '\0' + flags + QByteArray("\0\0\x01\x00", 4);
  return tag;
}

class LosslessSources : public ::testing::Test {
 protected:
  // Encodes each source once for the whole suite from one 3 s, 44.1 kHz, 16-bit stereo WAV. A
  // source whose encoder fails stays empty, which the tests assert against; pcm, the WAV as FFmpeg
  // decodes it, is the reference every decode is compared with.
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    wav = audio_testing::makeFixture(folder->path(), q("tone.wav"), 44100, 2, 16, 3.0);
    const QString base = folder->path() + q("/tone");
    std::int32_t percent = 0, kill = 0;
    if (macdll::CompressFile(QFile::encodeName(wav).constData(),
                             QFile::encodeName(base + q(".ape")).constData(), 2000, &percent,
                             nullptr, &kill) == 0)
      ape = readFile(base + q(".ape"));
    if (succeeds(q("wavpack"), {q("-q"), q("-y"), wav, q("-o"), base + q(".wv")}))
      wv = readFile(base + q(".wv"));
    if (succeeds(testing_support::pluginsDir() + q("/TtaEnc"),
                 {q("-e"), wav, q("-o"), base + q(".tta")}))
      tta = readFile(base + q(".tta"));
    pcm = testing_support::decodeWithFfmpeg(wav);
  }
  static void TearDownTestSuite() { delete folder; }
  // Device 0 needs no sound server, so these decoding tests run without one.
  void SetUp() override { ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr)); }
  void TearDown() override { BASS_Free(); }

  QString write(const QByteArray &bytes, const char *extension) {
    // Every write in one test goes to the same name, so a later write replaces an earlier one.
    const QString path = dir.path() + q("/file") + q(extension);
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }

  // Shared by all tests of the suite; folder is created and deleted by the two suite hooks.
  static inline QTemporaryDir *folder = nullptr;
  static inline QString wav;
  static inline QByteArray ape, wv, tta, pcm;
  // A fresh directory for each test, removed with the fixture.
  QTemporaryDir dir;
};

TEST_F(LosslessSources, ID3v2TagsInFrontReadTheSameSamples) {
  ASSERT_FALSE(ape.isEmpty() || wv.isEmpty() || tta.isEmpty());
  ASSERT_FALSE(pcm.isEmpty());
  struct Source {
    const char *extension;
    QByteArray bytes;
  };
  for (const Source &source : {Source{".ape", ape}, Source{".wv", wv}, Source{".tta", tta}}) {
    // Each source is tried behind a v2.3 tag without flags and behind a v2.4 tag with a footer.
    for (const QByteArray &front : {id3v2Tag(3, 0), id3v2Tag(4, 0x10)}) {
      SCOPED_TRACE(std::string(source.extension) + ", tag of " + std::to_string(front.size()));
      const Outcome outcome = decode(write(front + source.bytes, source.extension));
      EXPECT_TRUE(outcome.opened);
      EXPECT_EQ(outcome.error, DWORD{BASS_OK});
      EXPECT_TRUE(outcome.bytes == pcm) << outcome.bytes.size() << " bytes";
    }
  }
}

struct Damage {
  const char *what;
  const char *extension;
  std::function<QByteArray()> make;
};

// Takes the bytes by value and XORs one byte with 0x5A, which always changes it since the mask is
// non-zero.
QByteArray flip(QByteArray bytes, qsizetype at) {
  bytes[at] = char(bytes[at] ^ 0x5A);
  return bytes;
}

// Where the second block of a WavPack file begins, by its first block's size.
qsizetype secondBlock(const QByteArray &wv) {
  // A WavPack block starts with a four-byte ID and a little-endian 32-bit size counting the bytes
  // after those first eight, so a size of 1000 puts the second block at 1008.
  return 8 + qsizetype(audio_testing::le32(wv, 4));
}

// The stream refuses such a file, or ends on a read that says it is
// damaged: never all its samples with no error.
TEST_F(LosslessSources, DamageThatFFmpegSkipsIsDamageHere) {
  ASSERT_FALSE(ape.isEmpty() || wv.isEmpty());
  // The lambdas capture nothing and read the suite's static sources only when called.
  const std::vector<Damage> cases = {
      {"APE cut by one byte", ".ape", []() -> QByteArray { return ape.left(ape.size() - 1); }},
      {"APE without its last frame's end", ".ape",
       []() -> QByteArray { return ape.left(ape.size() - 40); }},
      {"APE descriptor: the frame data length", ".ape",
       []() -> QByteArray { return flip(ape, 24); }},
      {"APE descriptor: the MD5", ".ape", []() -> QByteArray { return flip(ape, 40); }},
      {"APE header: the sample rate", ".ape", []() -> QByteArray { return flip(ape, 52 + 20); }},
      {"APE header: the format flags", ".ape", []() -> QByteArray { return flip(ape, 52 + 2); }},
      {"APE stored WAV header", ".ape", []() -> QByteArray { return flip(ape, 52 + 24 + 4 + 20); }},
      {"APE after an ID3v2 tag, cut by one byte", ".ape",
       []() -> QByteArray { return id3v2Tag(3, 0) + ape.left(ape.size() - 1); }},
      {"WavPack without its first block", ".wv",
       []() -> QByteArray { return wv.mid(secondBlock(wv)); }},
      {"WavPack first header: block index", ".wv", []() -> QByteArray { return flip(wv, 16); }},
      {"WavPack first header: upper index byte", ".wv",
       []() -> QByteArray { return flip(wv, 10); }},
      {"WavPack first header: total samples", ".wv", []() -> QByteArray { return flip(wv, 12); }},
      {"WavPack first header: block samples", ".wv", []() -> QByteArray { return flip(wv, 22); }},
      {"WavPack without a block in the middle", ".wv",
       []() -> QByteArray {
         const qsizetype second = secondBlock(wv);
         // The third block is found the same way, from the size field four bytes into the second.
         const qsizetype third = second + 8 + qsizetype(audio_testing::le32(wv, int(second) + 4));
         // Keeps the first block and everything from the third on, dropping only the second.
         return wv.left(second) + wv.mid(third);
       }},
  };
  for (const Damage &c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = decode(write(c.make(), c.extension));
    // The damage may be caught at the open or at a later read; either way Outcome.error must be
    // BASS_ERROR_DAMAGED.
    EXPECT_EQ(outcome.error, DWORD{BASS_ERROR_DAMAGED}) << outcome.bytes.size() << " bytes";
    EXPECT_FALSE(outcome.bytes == pcm);
  }
}

}  // namespace
