// WAV sources in encodings that the APE codec or WavPack do not read as they
// are, converted to APE and WV with the real drivers and encoders: each output
// decodes, with FFmpeg, to the source's own samples.
#include "drivers/conversiondrivers.h"
#include "drivers/formats.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/drivers/integrationhost.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>

using namespace varelune::drivers;
using namespace testing_support;
using drivers_integration::IntegrationHost;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

constexpr int kApeTarget = 1, kWvTarget = 6;

struct EncodingCase {
  const char *codec;   // ffmpeg's encoder of the source
  int target;          // ComOutSet
  const char *output;  // the sample format ffprobe reports for the output
};

void PrintTo(const EncodingCase &c, std::ostream *out) {
  *out << c.codec << " -> " << c.target;
}

// The largest difference between two s16le streams of the same length.
int largestDifference(const QByteArray &a, const QByteArray &b) {
  int largest = 0;
  for (qsizetype i = 0; i + 1 < a.size(); i += 2) {
    std::int16_t x = 0, y = 0;
    std::memcpy(&x, a.constData() + i, 2);
    std::memcpy(&y, b.constData() + i, 2);
    largest = std::max(largest, std::abs(int(x) - int(y)));
  }
  return largest;
}

class WavEncodings : public ::testing::TestWithParam<EncodingCase> {
 protected:
  static void SetUpTestSuite() { audioReady = IntegrationHost::useBuildsProgramFolder(); }

  // A WAV source in the codec's encoding converted to the target.
  void convert(const char *codec, int target) {
    ASSERT_TRUE(audioReady);
    // Two tones a fifth apart, so that neither channel is a plain sine.
    ASSERT_EQ(run(q("ffmpeg"),
                  {q("-v"), q("error"), q("-y"), q("-f"), q("lavfi"), q("-i"),
                   q("sine=frequency=440:duration=2"), q("-f"), q("lavfi"), q("-i"),
                   q("sine=frequency=660:duration=2"), q("-filter_complex"),
                   q("[0][1]amerge=inputs=2"), q("-ar"), q("44100"), q("-c:a"), q(codec), source})
                  .exitCode,
              0);
    host.rows.push_back({source, QFileInfo(source).fileName(), {}});
    host.target = target;
    host.outputFolder = dir.path() + q("/out");
    runConversion(0, host.context());  // the WAV source
  }

  static inline bool audioReady = false;
  QTemporaryDir dir;
  const QString source = dir.path() + q("/in put.wav");
  IntegrationHost host;
};

TEST_P(WavEncodings, ConvertToTheSourcesSamples) {
  const EncodingCase &c = GetParam();
  convert(c.codec, c.target);
  ASSERT_EQ(host.ends.size(), 1);
  EXPECT_EQ(host.ends.first(), RunEnd::Completed) << qPrintable(host.notices.join(q(" | ")));

  const QString output = host.outputFolder + q("/in put") + extensionOf(*targetFormat(c.target));
  // The output alone: no PCM copy, no temporary file is left.
  EXPECT_EQ(QDir(host.outputFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QFileInfo(output).fileName()});
  EXPECT_EQ(probeStream(output).sampleFormat, q(c.output));
  const QByteArray expected = decodeWithFfmpeg(source);
  const QByteArray decoded = decodeWithFfmpeg(output);
  ASSERT_EQ(decoded.size(), expected.size());
  ASSERT_GT(expected.size(), 44100 * 4);
  // The same samples; a float source may round one step apart where the PCM
  // copy and FFmpeg's own conversion to 16 bits meet a tie.
  EXPECT_LE(largestDifference(decoded, expected), 1);
}

// The APE codec reads PCM of 8, 16 or 24 bits: the others arrive as a 16-bit
// PCM copy (float samples, which it cannot hold exactly, are refused).
// WavPack reads float and 32-bit PCM as they are, and the rest as a copy.
const EncodingCase kCases[] = {
    {"adpcm_ima_wav", kApeTarget, "s16p"}, {"pcm_alaw", kApeTarget, "s16p"},
    {"adpcm_ima_wav", kWvTarget, "s16p"},  {"pcm_alaw", kWvTarget, "s16p"},
    {"pcm_f32le", kWvTarget, "fltp"},      {"pcm_s32le", kWvTarget, "s32p"},
    {"pcm_s24le", kApeTarget, "s32p"},
};

INSTANTIATE_TEST_SUITE_P(Sources, WavEncodings, ::testing::ValuesIn(kCases));

// 32-bit PCM is more than the APE codec holds: the item fails rather than
// keeping 16 of its bits, and nothing is left.
class DeepWavEncodings : public WavEncodings {};

TEST_F(DeepWavEncodings, A32BitPcmSourceIntoApeFails) {
  convert("pcm_s32le", kApeTarget);
  ASSERT_EQ(host.ends.size(), 1);
  EXPECT_EQ(host.ends.first(), RunEnd::Failed);
  EXPECT_EQ(QDir(host.outputFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
}

// Float samples would reach the APE codec rounded to 16 bits: refused.
TEST_F(DeepWavEncodings, AFloatSourceIntoApeFails) {
  convert("pcm_f32le", kApeTarget);
  ASSERT_EQ(host.ends.size(), 1);
  EXPECT_EQ(host.ends.first(), RunEnd::Failed);
  EXPECT_EQ(QDir(host.outputFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
}

}  // namespace
