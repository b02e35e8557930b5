// Decode streams asked to keep the source's depth: a deeper lossless source
// delivers every bit, and an encoder on standard input is told so in its
// header; any other source, and every stream without the flag, stays at the
// designed 16 bits.

#include "platform/audio/bass.h"
#include "platform/audio/bassenc.h"
#include "tests/integration/audio/audiofixtures.h"
#include "tests/support/fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace audio_testing;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

// A stereo second computed in double precision: every bit of a deep
// format is in use.
const char *const kTone = "aevalsrc=0.5*sin(2*PI*997*t)|0.4*sin(2*PI*441*t):s=44100:d=1";

struct DepthCase {
  const char *name;
  const char *file;
  const char *wavCodec;  // of the WAV made from the tone
  // How the file is made from that WAV (program, arguments with %1 = WAV,
  // %2 = the file); none: the WAV is the file.
  const char *program;
  std::vector<const char *> arguments;
  int sourceBits;    // what the flag gives
  int designedBits;  // what a stream without it gives
  bool lossless = true;
};

const std::vector<DepthCase> &depthCases() {
  static const std::vector<DepthCase> cases = {
      {"Wav24", "s24.wav", "pcm_s24le", nullptr, {}, 24, 16},
      {"Wav32", "s32.wav", "pcm_s32le", nullptr, {}, 32, 16},
      {"Flac24", "s24.flac", "pcm_s24le", "flac", {"-s", "-f", "-o", "%2", "%1"}, 24, 16},
      {"WavPack24", "s24.wv", "pcm_s24le", "wavpack", {"-q", "-y", "%1", "-o", "%2"}, 24, 16},
      {"Tta24",
       "s24.tta",
       "pcm_s24le",
       "ffmpeg",
       {"-v", "error", "-y", "-i", "%1", "-c:a", "tta", "%2"},
       24,
       16},
      // Not deeper: as without the flag.
      {"Flac16", "s16.flac", "pcm_s16le", "flac", {"-s", "-f", "-o", "%2", "%1"}, 16, 16},
      {"Wav8", "u8.wav", "pcm_u8", nullptr, {}, 8, 8},
      // Float samples are not integers to keep.
      {"WavFloat", "f32.wav", "pcm_f32le", nullptr, {}, 16, 16},
      {"Mp3",
       "t.mp3",
       "pcm_s24le",
       "ffmpeg",
       {"-v", "error", "-y", "-i", "%1", "%2"},
       16,
       16,
       false},
  };
  return cases;
}

void PrintTo(const DepthCase &c, std::ostream *out) {
  *out << c.name;
}

QString makeCase(const QString &folder, const DepthCase &c) {
  const QString path = folder + QLatin1Char('/') + q(c.file);
  const QString wav = c.program ? folder + QStringLiteral("/from_") + q(c.file) + q(".wav") : path;
  if (testing_support::run(q("ffmpeg"), {q("-v"), q("error"), q("-y"), q("-f"), q("lavfi"), q("-i"),
                                         q(kTone), q("-c:a"), q(c.wavCodec), wav})
          .exitCode != 0)
    return {};
  if (!c.program) return path;
  QStringList arguments;
  for (const char *argument : c.arguments)
    arguments << q(argument).replace(q("%1"), wav).replace(q("%2"), path);
  return testing_support::run(q(c.program), arguments).exitCode == 0 ? path : QString();
}

// What FFmpeg decodes, in the layout of the given depth (24 bits: the high
// three bytes of its 32-bit samples).
QByteArray reference(const QString &path, int bits) {
  if (bits == 8) return testing_support::decodeWithFfmpeg(path, q("u8"));
  if (bits == 16) return testing_support::decodeWithFfmpeg(path, q("s16le"));
  const QByteArray wide = testing_support::decodeWithFfmpeg(path, q("s32le"));
  if (bits == 32) return wide;
  QByteArray packed;
  for (qsizetype i = 0; i + 3 < wide.size(); i += 4) packed.append(wide.mid(i + 1, 3));
  return packed;
}

HSTREAM open(const QString &path, DWORD flags) {
  return BASS_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE | flags);
}

class SourceDepth : public ::testing::TestWithParam<DepthCase> {
 protected:
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    for (const DepthCase &c : depthCases()) paths[c.name] = makeCase(folder->path(), c);
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  QString path() const { return paths[GetParam().name]; }

  static QTemporaryDir *folder;
  static std::map<std::string, QString> paths;
};

QTemporaryDir *SourceDepth::folder = nullptr;
std::map<std::string, QString> SourceDepth::paths;

TEST_P(SourceDepth, DeliversEveryBitOnlyWithTheFlag) {
  const DepthCase &c = GetParam();
  ASSERT_FALSE(path().isEmpty()) << "fixture not made";
  for (const bool flag : {true, false}) {
    SCOPED_TRACE(flag ? "with the flag" : "without it");
    const int bits = flag ? c.sourceBits : c.designedBits;
    const HSTREAM stream = open(path(), flag ? VARELUNE_STREAM_SOURCE_DEPTH : 0);
    ASSERT_NE(stream, 0u) << "error " << BASS_ErrorGetCode();
    BASS_CHANNELINFO info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
    EXPECT_EQ(info.bits, DWORD(bits));
    EXPECT_EQ((info.flags & BASS_SAMPLE_8BITS) != 0, bits == 8);
    const QWORD lengthBefore = BASS_StreamGetLength(stream);
    const ReadOutcome outcome = readToEnd(stream, 24000);  // whole frames of every depth
    EXPECT_TRUE(outcome.blocksFull);
    const QByteArray expected = reference(path(), bits);
    ASSERT_EQ(outcome.bytes.size(), expected.size());
    EXPECT_EQ(QWORD(outcome.bytes.size()), BASS_StreamGetLength(stream));
    if (c.lossless) {
      EXPECT_TRUE(outcome.bytes == expected) << "not the source's samples";
      EXPECT_EQ(lengthBefore, QWORD(outcome.bytes.size()));
    }
    EXPECT_TRUE(BASS_StreamFree(stream));
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceDepth, ::testing::ValuesIn(depthCases()),
                         [](const auto &info) { return std::string(info.param.name); });

class DeepSource : public SourceDepth {};

// Going back decodes again from the start, at the same depth.
TEST_P(DeepSource, KeepsItsDepthAfterGoingBack) {
  const DepthCase &c = GetParam();
  const HSTREAM stream = open(path(), VARELUNE_STREAM_SOURCE_DEPTH);
  ASSERT_NE(stream, 0u);
  const DWORD frameBytes = 2 * DWORD(c.sourceBits) / 8;
  std::vector<char> scratch(30000);
  ASSERT_EQ(BASS_ChannelGetData(stream, scratch.data(), DWORD(scratch.size())),
            DWORD(scratch.size()) / frameBytes * frameBytes);
  ASSERT_TRUE(BASS_ChannelSetPosition(stream, 0));
  EXPECT_TRUE(readToEnd(stream, 262144).bytes == reference(path(), c.sourceBits));
  BASS_StreamFree(stream);
}

std::vector<DepthCase> deepCases() {
  std::vector<DepthCase> deep;
  for (const DepthCase &c : depthCases())
    if (c.sourceBits > 16) deep.push_back(c);
  return deep;
}

INSTANTIATE_TEST_SUITE_P(Sources, DeepSource, ::testing::ValuesIn(deepCases()),
                         [](const auto &info) { return std::string(info.param.name); });

struct HeaderCase {
  const char *name;
  DWORD flags;
  quint16 formatTag;  // 0xFFFE: extensible
  quint16 bits;
  int headerBytes;
};

class EncoderInput : public ::testing::TestWithParam<HeaderCase> {
 protected:
  QTemporaryDir dir;
};

// The encoder's header follows the stream's depth: a 24-bit stream is
// announced in the extensible form the encoders want beyond 16 bits.
TEST_P(EncoderInput, HeaderAndSamplesFollowTheStreamsDepth) {
  const HeaderCase &c = GetParam();
  const DepthCase &flac = depthCases()[2];
  const QString source = makeCase(dir.path(), flac);
  ASSERT_FALSE(source.isEmpty());
  const QString record = dir.path() + q("/input.raw");
  const HSTREAM stream = open(source, c.flags | BASS_STREAM_AUTOFREE);
  ASSERT_NE(stream, 0u);
  const QByteArray program = recorderPath().toUtf8(), file = record.toUtf8();
  const char *const argv[] = {program.constData(), file.constData(), nullptr};
  ASSERT_NE(BASS_Encode_Start(stream, argv, 0, nullptr, nullptr), 0u);
  const ReadOutcome outcome = readToEnd(stream, 262144);

  const QByteArray got = testing_support::readFile(record);
  ASSERT_EQ(got.size(), outcome.bytes.size() + c.headerBytes);
  EXPECT_EQ(le16(got, 20), c.formatTag);
  EXPECT_EQ(le16(got, 22), 2u);
  EXPECT_EQ(le16(got, 32), 2u * c.bits / 8);
  EXPECT_EQ(le16(got, 34), c.bits);
  EXPECT_EQ(got.mid(c.headerBytes - 8, 4), QByteArray("data"));
  EXPECT_EQ(le32(got, c.headerBytes - 4), quint32(outcome.bytes.size()));
  EXPECT_TRUE(got.mid(c.headerBytes) == reference(source, c.bits));
}

INSTANTIATE_TEST_SUITE_P(Flac24, EncoderInput,
                         ::testing::Values(HeaderCase{"SourceDepth", VARELUNE_STREAM_SOURCE_DEPTH,
                                                      0xFFFE, 24, 68},
                                           HeaderCase{"Designed", 0, 1, 16, 44}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
