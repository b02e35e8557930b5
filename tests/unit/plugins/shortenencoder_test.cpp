#include "plugins/shortn32/shortenencoder.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plugins/shortn32/shortenfile.h"
#include "tests/integration/plugins/pluginsupport.h"

using namespace varelune::plugins;
using plugins_testing::decodePcm;

namespace {

// Encodes PCM (as if it followed a WAV header) into a file and returns its path.
QString encode(const QTemporaryDir &dir, const PcmFormat &format, const QByteArray &pcm) {
  const QString in = dir.filePath(QStringLiteral("in.pcm"));
  const QString out = dir.filePath(QStringLiteral("out.shn"));
  testing_support::writeFile(in, pcm);
  const int inFd = open(in.toUtf8().constData(), O_RDONLY);
  const int outFd = open(out.toUtf8().constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  FdReader reader(inFd);
  WavStream stream;
  stream.format = format;
  stream.lengthKnown = true;
  stream.dataBytes = static_cast<uint64_t>(pcm.size());
  const varelune::Status done = encodeShorten(reader, stream, outFd);
  close(inFd);
  close(outFd);
  EXPECT_TRUE(done.ok()) << done.message;
  return out;
}

QByteArray samples16(const std::vector<int> &values) {
  QByteArray pcm;
  for (int v : values) {
    pcm.append(static_cast<char>(v & 0xFF));
    pcm.append(static_cast<char>((v >> 8) & 0xFF));
  }
  return pcm;
}

struct Extreme {
  const char *name;
  PcmFormat format;
  QByteArray pcm;
};

std::vector<int> alternating(int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(i % 2 ? 32767 : -32768);
  return values;
}

std::vector<int> ramp(int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back((i * 997) % 65536 - 32768);
  return values;
}

// Signals that drive residuals and Rice parameters to their limits, and
// 8-bit streams where zero bytes are not silence.
const Extreme kExtremes[] = {
    {"full_scale_alternation", {1, 44100, 16}, samples16(alternating(1000))},
    {"wrapping_ramp_stereo", {2, 44100, 16}, samples16(ramp(2 * 777))},
    {"the_format_notes_vector",
     {1, 44100, 16},
     samples16({0, 1000, -1000, 32767, -32768, 5, 0, 7})},
    {"u8_zero_bytes", {2, 22050, 8}, QByteArray(600, '\0')},
    {"u8_full_swing", {1, 8000, 8}, QByteArray(300, '\xff') + QByteArray(300, '\0')},
    {"eight_channels", {8, 48000, 16}, samples16(ramp(8 * 300))},
};

class ShortenExtremes : public ::testing::TestWithParam<Extreme> {};

TEST_P(ShortenExtremes, DecodeBitExactly) {
  QTemporaryDir dir;
  const Extreme &extreme = GetParam();
  const QString out = encode(dir, extreme.format, extreme.pcm);
  EXPECT_TRUE(decodePcm(out, extreme.format.bits) == extreme.pcm);
}

INSTANTIATE_TEST_SUITE_P(Shorten, ShortenExtremes, ::testing::ValuesIn(kExtremes),
                         [](const auto &info) { return std::string(info.param.name); });

// The stream's beginning has one bit length whatever the data size, so the
// real size can be written over the first guess.
TEST(ShortenEncoder, PrefixLengthDoesNotDependOnTheSize) {
  const ShortenEncoder encoder({2, 44100, 16});
  uint64_t small = 0, large = 0;
  const auto first = encoder.prefixFor(0, small);
  const auto second = encoder.prefixFor(0xFFFFFFF0u, large);
  EXPECT_EQ(small, large);
  EXPECT_EQ(first.size(), second.size());
  EXPECT_NE(first, second);
  // Magic and version open the stream.
  EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "ajkg");
  EXPECT_EQ(first[4], 2);
}

// A smooth signal must cost far less than its PCM: the predictors work.
TEST(ShortenEncoder, PredictorsCompressASmoothSignal) {
  QTemporaryDir dir;
  const plugins_testing::PcmSpec spec{44100, 2, 16, 44100, plugins_testing::Signal::Tone};
  const QByteArray pcm = plugins_testing::makePcm(spec);
  const QString out = encode(dir, {2, 44100, 16}, pcm);
  EXPECT_LT(QFileInfo(out).size(), pcm.size() / 3);
  EXPECT_TRUE(decodePcm(out, 16) == pcm);
}

}  // namespace
