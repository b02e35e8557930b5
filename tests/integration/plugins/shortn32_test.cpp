// Plugins/Shortn32 as the program runs it: WAV on standard input, the output
// path as the one argument after "-"; FFmpeg's decoder is the test of truth.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/integration/plugins/pluginsupport.h"

using namespace plugins_testing;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// One row of the encode suite; `name` also becomes the gtest case name through the instantiation
// lambda, so each name must be a distinct valid identifier.
struct Case {
  const char *name;
  PcmSpec spec;
};

// Frame counts that are not multiples of the 256-frame block, and a few that are.
const Case kCases[] = {
    {"s16_stereo_44100_tone", {44100, 2, 16, 44100 + 77, Signal::Tone}},
    {"s16_mono_22050_noise", {22050, 1, 16, 11025, Signal::Noise}},
    {"s16_stereo_48000_silence", {48000, 2, 16, 4801, Signal::Silence}},
    {"s16_mono_48000_square", {48000, 1, 16, 1000, Signal::Square}},
    {"u8_mono_22050_tone", {22050, 1, 8, 22051, Signal::Tone}},
    {"u8_stereo_44100_noise", {44100, 2, 8, 8193, Signal::Noise}},
    {"u8_stereo_48000_silence", {48000, 2, 8, 512, Signal::Silence}},
    {"u8_mono_44100_square", {44100, 1, 8, 257, Signal::Square}},
    {"s16_stereo_one_frame", {44100, 2, 16, 1, Signal::Noise}},
    {"s16_mono_three_frames", {44100, 1, 16, 3, Signal::Square}},
    {"s16_stereo_one_block", {44100, 2, 16, 256, Signal::Tone}},
    {"s16_stereo_block_minus_one", {44100, 2, 16, 255, Signal::Noise}},
};

// Has no state of its own: each test makes its own temporary directory and runs the plugin there,
// so parameters never share files.
class Shortn32Encode : public ::testing::TestWithParam<Case> {};

// Encodes one generated WAV fed on standard input. ffprobe must then report codec "shorten" with
// the same rate and channel count, and ffmpeg's decode of the file must give back the exact PCM
// bytes.
TEST_P(Shortn32Encode, DesignedFormDecodesBitExactlyWithFfmpeg) {
  const PcmSpec &spec = GetParam().spec;
  QTemporaryDir dir;
  const QByteArray pcm = makePcm(spec);
  // The plugin runs with `dir` as its working directory, so the leftovers check below also catches
  // temporary files it might create beside its output.
  const QString out = dir.filePath(QStringLiteral("out.Shn"));
  const auto run = runIn(dir.path(), plugin(QStringLiteral("Shortn32")), {QStringLiteral("-"), out},
                         makeWav(spec, pcm));
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const auto info = testing_support::probeStream(out);
  EXPECT_EQ(info.codec, QStringLiteral("shorten"));
  EXPECT_EQ(info.rate, spec.rate);
  EXPECT_EQ(info.channels, spec.channels);
  // Compared as a bool, so a mismatch fails without printing both sample buffers.
  EXPECT_TRUE(decodePcm(out, spec.bits) == pcm);
  // Only out.Shn may remain in the directory, so nothing the plugin created on the way is left
  // behind.
  EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("out.Shn")}), QStringList());
}

// Round trip: "-" encodes the WAV from standard input into `shn`, then "-x shn wav" decodes it
// back into a file. The decoded file must equal, byte for byte, the WAV that makeWav builds from
// the same spec and samples.
TEST_P(Shortn32Encode, DecodeRestoresTheWavWithExactSizes) {
  const PcmSpec &spec = GetParam().spec;
  QTemporaryDir dir;
  const QByteArray pcm = makePcm(spec);
  const QString shn = dir.filePath(QStringLiteral("a.Shn"));
  const QString wav = dir.filePath(QStringLiteral("a.Wav"));
  ASSERT_EQ(runIn(dir.path(), plugin(QStringLiteral("Shortn32")), {QStringLiteral("-"), shn},
                  makeWav(spec, pcm))
                .exitCode,
            0);
  const auto run =
      runIn(dir.path(), plugin(QStringLiteral("Shortn32")), {QStringLiteral("-x"), shn, wav});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QByteArray restored = readFile(wav);
  // The restored file is the canonical WAV of the same samples, with the
  // pad byte after an odd data size.
  EXPECT_TRUE(restored == makeWav(spec, pcm)) << GetParam().name;
  // The RIFF size field at offset 4 counts everything after its own eight bytes. For example, a
  // 44-byte header plus 1000 data bytes gives a 1044-byte file and a field of 1036.
  EXPECT_EQ(le32(restored, 4), quint32(restored.size() - 8));
}

// The lambda gives each instance the case's `name`, so a failure report shows which signal and
// format broke.
INSTANTIATE_TEST_SUITE_P(Signals, Shortn32Encode, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A stream of unknown length (sizes 0xFFFFFFFF) is read to its end, and the
// embedded header then carries the real size.
TEST(Shortn32, UnknownLengthIsReadToTheEnd) {
  QTemporaryDir dir;
  // 30000 stereo 16-bit frames, which is 120000 PCM bytes.
  const PcmSpec spec{44100, 2, 16, 30000, Signal::Tone};
  const QByteArray pcm = makePcm(spec);
  const QString out = dir.filePath(QStringLiteral("u.Shn"));
  // The third argument `true` to makeWav is the only difference from the encode suite's input.
  ASSERT_EQ(runIn(dir.path(), plugin(QStringLiteral("Shortn32")), {QStringLiteral("-"), out},
                  makeWav(spec, pcm, true))
                .exitCode,
            0);
  EXPECT_TRUE(decodePcm(out, 16) == pcm);
  const QString wav = dir.filePath(QStringLiteral("u.Wav"));
  ASSERT_EQ(runIn(dir.path(), plugin(QStringLiteral("Shortn32")), {QStringLiteral("-x"), out, wav})
                .exitCode,
            0);
  // Offset 40 is the data size field of a 44-byte canonical header: 12 bytes of RIFF header, a
  // 24-byte fmt chunk, then the 4-byte "data" tag. It must equal the 120000 bytes that actually
  // arrived.
  EXPECT_EQ(le32(readFile(wav), 40), quint32(pcm.size()));
}

// A feed stopped early (the header promised more) is a normal end: the
// frames that arrived are kept, a partial last frame is dropped.
TEST(Shortn32, StoppedFeedKeepsWhatArrived) {
  QTemporaryDir dir;
  const PcmSpec spec{44100, 2, 16, 20000, Signal::Noise};
  const QByteArray pcm = makePcm(spec);
  // Keeps the 44-byte header, 7000 whole stereo 16-bit frames of 4 bytes each, and 3 bytes of a
  // 7001st frame. The expected decode is therefore 28000 bytes, with the partial frame gone.
  const QByteArray cut = makeWav(spec, pcm).left(44 + 4 * 7000 + 3);
  const QString out = dir.filePath(QStringLiteral("cut.Shn"));
  const auto run =
      runIn(dir.path(), plugin(QStringLiteral("Shortn32")), {QStringLiteral("-"), out}, cut);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(decodePcm(out, 16) == pcm.left(4 * 7000));
}

// `message` only needs to appear somewhere in the plugin's standard error; it need not be the
// whole text.
struct BadInput {
  const char *name;
  QByteArray bytes;
  const char *message;
};

class Shortn32Refuses : public ::testing::TestWithParam<BadInput> {};

// Bad input: a clear message, a failure status, and no file left behind;
// an older file of the same name stays as it was.
TEST_P(Shortn32Refuses, BadInputLeavesNoOutput) {
  // The output path already holds a file, so the test can tell a refused run from one that
  // truncated or replaced it.
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("old.Shn"));
  ASSERT_TRUE(writeFile(out, "older file"));
  const auto run = runIn(dir.path(), plugin(QStringLiteral("Shortn32")), {QStringLiteral("-"), out},
                         GetParam().bytes);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
  EXPECT_TRUE(readFile(out) == "older file");
  // Apart from old.Shn, the directory must be empty: a refused run leaves no partial output and no
  // temporary file.
  EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("old.Shn")}), QStringList());
}

// Builds a 100-frame mono WAV of constant bytes, then overwrites byte 20, the low byte of the fmt
// chunk's audio format field (1 is PCM, 3 is IEEE float). For example, withFormat(1, 24) keeps PCM
// but declares 24 bits over 300 data bytes.
QByteArray withFormat(int tag, int bits) {
  PcmSpec spec{44100, 1, bits, 100, Signal::Tone};
  QByteArray wav = makeWav(spec, QByteArray(100 * bits / 8, '\x10'));
  wav[20] = static_cast<char>(tag);
  return wav;
}

// "truncated_header" stops at byte 30, inside the fmt chunk. "no_data_chunk" keeps 36 bytes, which
// is the whole fmt chunk but no "data" chunk header. Both must be reported as "truncated".
const BadInput kBadInputs[] = {
    {"empty", QByteArray(), "no input"},
    {"text", QByteArray("hello, this is not audio at all\n"), "not a WAV file"},
    {"truncated_header", withFormat(1, 16).left(30), "truncated"},
    {"no_data_chunk", withFormat(1, 16).left(36), "truncated"},
    {"float_samples", withFormat(3, 32), "not PCM"},
    {"twenty_four_bits", withFormat(1, 24), "24 bits"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, Shortn32Refuses, ::testing::ValuesIn(kBadInputs),
                         [](const auto &info) { return std::string(info.param.name); });

// A WAV file under a .Shn name is handed to the decoder. The run must fail with some message, and
// fake.Wav must not remain.
TEST(Shortn32, DecodingSomethingElseFailsCleanly) {
  QTemporaryDir dir;
  const QString fake = dir.filePath(QStringLiteral("fake.Shn"));
  ASSERT_TRUE(writeFile(fake, makeWav({}, makePcm({44100, 2, 16, 1000, Signal::Tone}))));
  const QString wav = dir.filePath(QStringLiteral("fake.Wav"));
  const auto run =
      runIn(dir.path(), plugin(QStringLiteral("Shortn32")), {QStringLiteral("-x"), fake, wav});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_FALSE(run.err.isEmpty());
  EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("fake.Shn")}), QStringList());
}

// Each of these argument lists must exit with status 2 and mention "usage", even when a valid WAV
// arrives on standard input.
TEST(Shortn32, OtherCommandLinesAreRefused) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("x.Shn"));
  const QList<QStringList> lines = {
      {},
      {QStringLiteral("-")},
      {out},
      {QStringLiteral("-x"), out},
      {QStringLiteral("-"), out, QStringLiteral("-extra")},
      {QStringLiteral("-a"), QStringLiteral("-"), out},
  };
  for (const QStringList &line : lines) {
    const auto run = runIn(dir.path(), plugin(QStringLiteral("Shortn32")), line,
                           makeWav({}, makePcm({44100, 2, 16, 100, Signal::Tone})));
    EXPECT_EQ(run.exitCode, 2) << line.join(u' ').toStdString();
    EXPECT_TRUE(run.err.contains("usage")) << line.join(u' ').toStdString();
  }
  // The directory must end up empty, so x.Shn is never created, not even by the lines that name it
  // as an output.
  EXPECT_EQ(leftovers(dir.path()), QStringList());
}

}  // namespace
