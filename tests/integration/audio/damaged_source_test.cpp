// A lossless source whose data fails its own checks: the decode stream ends
// where the damage is found, says BASS_ERROR_DAMAGED on that read, and a
// piped encoder fed from it keeps nothing. A FLAC deeper than FFmpeg
// decodes comes out sample for sample.

#include "platform/ape/macdll.h"
#include "platform/audio/bass.h"
#include "platform/audio/bassenc.h"
#include "tests/integration/audio/audiofixtures.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using audio_testing::Outcome;
using audio_testing::readAll;
using testing_support::readFile;
using testing_support::run;
using testing_support::writeFile;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

// BASS_STREAM_DECODE is always set, so the stream is never played and gives its data only through
// reads such as readAll. Callers may OR in more flags, as DeepFlac does with
// VARELUNE_STREAM_SOURCE_DEPTH.
HSTREAM openDecode(const QString &path, DWORD flags = 0) {
  return BASS_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE | flags);
}

// One lossless format under test. The name becomes the test-name suffix, and the extension is used
// for both the whole file and its damaged copy. make returns false when encoding fails, and SetUp
// then stops the test.
struct Format {
  const char *name;
  const char *extension;
  // Makes path from the WAV tone.
  std::function<bool(const QString &wav, const QString &path)> make;
};

// Only the exit code counts here. Nothing the program prints is examined.
bool succeeds(const QString &program, const QStringList &arguments) {
  return run(program, arguments).exitCode == 0;
}

// Flac and Wv are made by command-line encoders found on the search path. Ape is compressed
// in-process through macdll, and Tta by a program in the plugins folder.
const Format kFormats[] = {
    {"Flac", ".flac",
     [](const QString &wav, const QString &path) {
       return succeeds(q("flac"), {q("-s"), q("-f"), q("-o"), path, wav});
     }},
    {"Wv", ".wv",
     [](const QString &wav, const QString &path) {
       return succeeds(q("wavpack"), {q("-q"), q("-y"), wav, q("-o"), path});
     }},
    {"Ape", ".ape",
     [](const QString &wav, const QString &path) {
       std::int32_t percent = 0, kill = 0;
       // Only a return of 0 counts as success. percent and kill go in by pointer, with kill
       // starting at zero.
       return macdll::CompressFile(QFile::encodeName(wav).constData(),
                                   QFile::encodeName(path).constData(), 2000, &percent, nullptr,
                                   &kill) == 0;
     }},
    {"Tta", ".tta",
     [](const QString &wav, const QString &path) {
       return succeeds(testing_support::pluginsDir() + q("/TtaEnc"), {q("-e"), wav, q("-o"), path});
     }},
};

// gtest calls this to print a Format in failure messages, so it shows the name rather than the
// struct's raw bytes.
void PrintTo(const Format &format, std::ostream *out) {
  *out << format.name;
}

// Each test gets its own BASS_Init on device 0, a fresh temporary folder, a 3-second 44.1 kHz
// stereo 16-bit tone and the whole encoded file made from it.
class Damaged : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    wav = audio_testing::makeFixture(dir.path(), q("tone.wav"), 44100, 2, 16, 3.0);
    // An empty path means makeFixture could not write the tone, so no encoder is run.
    ASSERT_FALSE(wav.isEmpty());
    whole = dir.path() + q("/whole") + q(GetParam().extension);
    ASSERT_TRUE(GetParam().make(wav, whole));
  }
  // This pairs with the BASS_Init in SetUp, so the next test's BASS_Init starts from an
  // uninitialised library.
  void TearDown() override { BASS_Free(); }

  // The whole file with one byte of its audio changed.
  QString damagedCopy() {
    QByteArray bytes = readFile(whole);
    // The middle byte is changed: in a 100000-byte file it is the byte at 50000. XOR with 0x5A
    // always changes a byte, because the mask is non-zero.
    const qsizetype at = bytes.size() / 2;
    bytes[at] = char(bytes[at] ^ 0x5A);
    const QString path = dir.path() + q("/damaged") + q(GetParam().extension);
    // This is EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
    // functions returning void.
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }

  // Removed with everything in it when the fixture is destroyed, so files from one test never
  // reach another.
  QTemporaryDir dir;
  QString wav;
  QString whole;
};

TEST_P(Damaged, WholeFileReadsToItsEnd) {
  const HSTREAM stream = openDecode(whole);
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  const Outcome outcome = readAll(stream);
  EXPECT_EQ(outcome.error, DWORD{BASS_OK});
  // The reference comes from the source WAV, so equality shows a lossless round trip through the
  // encoder and the stream.
  EXPECT_EQ(outcome.bytes, testing_support::decodeWithFfmpeg(wav));
  BASS_StreamFree(stream);
}

TEST_P(Damaged, ReadThatMeetsTheDamageSaysSo) {
  const HSTREAM stream = openDecode(damagedCopy());
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  const Outcome outcome = readAll(stream);
  EXPECT_EQ(outcome.error, DWORD{BASS_ERROR_DAMAGED});
  // Getting fewer bytes than the full decode shows that the stream stopped at the damage instead
  // of skipping past it to the end.
  EXPECT_LT(outcome.bytes.size(), testing_support::decodeWithFfmpeg(wav).size());
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
  BASS_StreamFree(stream);
}

TEST_P(Damaged, PipedEncoderKeepsNothingOfIt) {
  const HSTREAM stream = openDecode(damagedCopy());
  ASSERT_NE(stream, 0u);
  const QString output = dir.path() + q("/out.Flac");
  const QByteArray program = (testing_support::pluginsDir() + q("/FLAC")).toUtf8();
  const QByteArray out = output.toUtf8();
  // The array must end in nullptr. It points into program and out, which must stay alive until
  // BASS_Encode_Start returns. "-" makes the encoder read its input from standard input.
  const char *argv[] = {program.constData(), "-5", "-", "-o", out.constData(), nullptr};
  ASSERT_NE(BASS_Encode_Start(stream, argv, 0, nullptr, nullptr), 0u);
  // The outcome is ignored: this read only pumps the damaged data into the encoder, and only what
  // the encoder leaves behind is checked.
  readAll(stream);
  // As the program ends it: the input looked whole to the pump.
  BASS_Encode_Stop(stream);
  BASS_StreamFree(stream);
  EXPECT_FALSE(QFile::exists(output));
  // QDir::Hidden is needed because names starting with a dot are hidden, and the filter would
  // otherwise never see them.
  EXPECT_EQ(QDir(dir.path()).entryList({q(".vl-*")}, QDir::Files | QDir::Hidden), QStringList());
}

// Test names end in the format's name, for example Audio/Damaged.PipedEncoderKeepsNothingOfIt/Ape.
INSTANTIATE_TEST_SUITE_P(Audio, Damaged, ::testing::ValuesIn(kFormats),
                         [](const auto &info) { return std::string(info.param.name); });

// FFmpeg here decodes no sample of a 32-bit FLAC; the stream still gives
// every one of them, at the source's depth and at the designed 16 bits.
class DeepFlac : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr)); }
  void TearDown() override { BASS_Free(); }
  QTemporaryDir dir;
};

TEST_F(DeepFlac, ThirtyTwoBitsComeOutExactly) {
  const QString wav = dir.path() + q("/deep.wav");
  ASSERT_TRUE(
      succeeds(q("ffmpeg"), {q("-v"), q("error"), q("-y"), q("-f"), q("lavfi"), q("-i"),
                             q("aevalsrc=0.6*sin(2*PI*997*t)|0.4*sin(2*PI*441*t):s=44100:d=1"),
                             q("-c:a"), q("pcm_s32le"), wav}));
  const QString flac = dir.path() + q("/deep.flac");
  ASSERT_TRUE(succeeds(q("flac"), {q("-s"), q("-f"), q("-o"), flac, wav}));
  const HSTREAM stream = openDecode(flac, VARELUNE_STREAM_SOURCE_DEPTH);
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  BASS_CHANNELINFO info{};
  ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
  // The source-depth flag keeps both the delivered width and the reported original resolution at
  // 32 bits.
  EXPECT_EQ(info.bits, 32u);
  EXPECT_EQ(info.origres, 32u);
  // One second at 44100 frames, 2 channels and 4 bytes a sample gives 352800 bytes.
  EXPECT_EQ(BASS_StreamGetLength(stream), QWORD{44100} * 2 * 4);
  const Outcome outcome = readAll(stream);
  EXPECT_EQ(outcome.error, DWORD{BASS_OK});
  // The reference is FFmpeg's s32le decode of the WAV, not of the FLAC.
  EXPECT_TRUE(outcome.bytes == testing_support::decodeWithFfmpeg(wav, q("s32le")));
  BASS_StreamFree(stream);

  // Without the flag the same file comes out at 16 bits: 44100 × 2 × 2 = 176400 bytes.
  const HSTREAM designed = openDecode(flac);
  ASSERT_NE(designed, 0u);
  EXPECT_EQ(readAll(designed).bytes.size(), 44100 * 2 * 2);
  BASS_StreamFree(designed);
}

TEST_F(DeepFlac, DamagedThirtyTwoBitsSaySo) {
  const QString wav = dir.path() + q("/deep.wav");
  ASSERT_TRUE(succeeds(q("ffmpeg"), {q("-v"), q("error"), q("-y"), q("-f"), q("lavfi"), q("-i"),
                                     q("aevalsrc=0.6*sin(2*PI*997*t):s=44100:d=2"), q("-c:a"),
                                     q("pcm_s32le"), wav}));
  const QString flac = dir.path() + q("/deep.flac");
  ASSERT_TRUE(succeeds(q("flac"), {q("-s"), q("-f"), q("-o"), flac, wav}));
  QByteArray bytes = readFile(flac);
  // The same middle-byte XOR as damagedCopy, applied to a 2-second mono 32-bit FLAC.
  bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
  ASSERT_TRUE(writeFile(flac, bytes));
  const HSTREAM stream = openDecode(flac, VARELUNE_STREAM_SOURCE_DEPTH);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(readAll(stream).error, DWORD{BASS_ERROR_DAMAGED});
  BASS_StreamFree(stream);
}

}  // namespace
