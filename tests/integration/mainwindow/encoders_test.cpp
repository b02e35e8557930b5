// Every target's encoder routine on a generated WAV, with the real audio
// library and the real Plugins folder; FFmpeg decodes each output.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "common/cmacaudiosimple.h"
#include "common/modbass.h"
#include "mainwindow/encoderengine.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/mainwindow/encoder_recorder.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using varelune::cMACAudioSimple;
using namespace varelune::mainwindow;
using testing_support::buildDir;

namespace {

// Length of every generated tone; each output must decode to within 0.08 s of it.
constexpr double kSeconds = 1.5;

// Each test gets a fresh temporary folder holding a 44.1 kHz, stereo, 16-bit tone, plus a recorder
// and an engine that reports to it.
class Encoders : public ::testing::Test {
 protected:
  // Runs once for the suite: the program folder becomes the build folder, so the %P in expected
  // command lines resolves there, and the audio libraries must load for any test to run.
  static void SetUpTestSuite() {
    varelune::setProgramFolder(buildDir());
    ASSERT_TRUE(varelune::loadBassLibraries(buildDir()).ok());
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The space in the name shows whether command lines quote the input path.
    wav = dir.path() + QStringLiteral("/in put.wav");
    ASSERT_TRUE(testing_support::makeTone(wav, {44100, 2, 16, kSeconds, 440.0}));
  }
  // Seconds of audio that FFmpeg decodes from a file; -1 when it cannot.
  static double decodedSeconds(const QString &path) {
    const auto info = testing_support::probeStream(path);
    if (info.rate <= 0 || info.channels <= 0) return -1;
    const QByteArray pcm = testing_support::decodeWithFfmpeg(path);
    // Assumes FFmpeg decodes to 16-bit samples: seconds = bytes / (rate × channels × 2), so 1.5 s
    // at 44100 Hz stereo is 264600 bytes.
    return static_cast<double>(pcm.size()) / (info.rate * info.channels * 2);
  }

  QTemporaryDir dir;
  QString wav;
  EncoderRecorder window;
  // Declared after the recorder so it is built after it; the engine holds the recorder by
  // reference, which is why tests reset the recorder by assignment instead of making a new one.
  EncoderEngine engine{window};
};

using Routine = std::function<StepResult(EncoderEngine &, const QString &, const QString &)>;

struct TargetCase {
  const char *name;
  Routine routine;
  EncoderOptions options;
  const char *file;     // output name
  // Placeholders are replaced before comparing; an empty string means no outside command may be
  // started at all.
  const char *display;  // %P program folder, %W input WAV, %O output
  const char *codec;    // as ffprobe names it
};

// Sets only the quality field; the other options keep their defaults.
EncoderOptions quality(int position) {
  EncoderOptions o;
  o.quality = position;
  return o;
}

// Arguments go into constantBitRate, channelMode, original, quality and sampleRate in that order,
// so mp3Options(0, 2, true, 18, 5) is the VBR, joint-stereo, 22.05 kHz case.
EncoderOptions mp3Options(int cbr, int mode, bool original, int vbr, int rate) {
  EncoderOptions o;
  o.constantBitRate = cbr;
  o.channelMode = mode;
  o.original = original;
  o.quality = vbr;
  o.sampleRate = rate;
  return o;
}

// Member function pointers wrapped in std::function, called with the engine as their first
// argument.
const Routine kMp3 = &EncoderEngine::EncodeMp3;
const Routine kMpc = &EncoderEngine::EncodeMpc;
const Routine kOgg = &EncoderEngine::EncodeOgg;
const Routine kFlac = &EncoderEngine::EncodeFlac;
const Routine kAac = &EncoderEngine::EncodeAac;
const Routine kShn = &EncoderEngine::EncodeShn;
const Routine kWv = &EncoderEngine::EncodeWv;
const Routine kTta = &EncoderEngine::EncodeTta;
const Routine kWma = &EncoderEngine::EncodeWma;

TEST_F(Encoders, EachTargetBuildsItsCommandLineAndAFileOfTheRightLength) {
  // Option values are positions in the window's boxes, not the numbers on the command line:
  // quality(9) gives FLAC -8, and quality(8) gives AAC 64 but OGG -q 0 only at quality(1).
  const TargetCase cases[] = {
      {"MP3 default", kMp3, {}, "a.Mp3", "Plugins/LAME - \"%O\" -b 128 -o", "mp3"},
      {"MP3 VBR joint 22 kHz", kMp3, mp3Options(0, 2, true, 18, 5), "b.Mp3",
       "Plugins/LAME - \"%O\" -b 128 -m j -V 0 -B 320 --resample 22.05", "mp3"},
      {"MPC default",
       kMpc,
       {},
       "a.Mpc",
       "Plugins/MPPEnc --quality 4 --xlevel --overwrite - \"%O\"",
       "musepack8"},
      {"MPC 7", kMpc, quality(7), "b.Mpc",
       "Plugins/MPPEnc --quality 7 --xlevel --overwrite - \"%O\"", "musepack8"},
      {"OGG default",
       kOgg,
       {},
       "a.Ogg",
       "Plugins/OggEnc - -o \"%O\" -q 4 --resample 44100",
       "vorbis"},
      {"OGG 64 kbps", kOgg, quality(1), "b.Ogg", "Plugins/OggEnc - -o \"%O\" -q 0 --resample 44100",
       "vorbis"},
      {"FLAC default", kFlac, {}, "a.Flac", "Plugins/FLAC -V -f -5 - -o \"%O\"", "flac"},
      {"FLAC 8", kFlac, quality(9), "b.Flac", "Plugins/FLAC -V -f -8 - -o \"%O\"", "flac"},
      {"AAC default", kAac, {}, "a.Aac", "Plugins/FAAC -q 128 -o \"%O\" -", "aac"},
      {"AAC 64", kAac, quality(8), "b.Aac", "Plugins/FAAC -q 64 -o \"%O\" -", "aac"},
      {"MP4 default", kAac, {}, "a.Mp4", "Plugins/FAAC -w -q 128 -o \"%O\" -", "aac"},
      {"M4A 192", kAac, quality(15), "a.M4a", "Plugins/FAAC -w -q 192 -o \"%O\" -", "aac"},
      {"SHN", kShn, {}, "a.Shn", "Plugins/Shortn32 - \"%O\"", "shorten"},
      {"WV default", kWv, {}, "a.Wv", "%P/Plugins/wavpack -h -y \"%W\" \"%O\"", "wavpack"},
      {"WV 256 high", kWv, quality(19), "b.Wv", "%P/Plugins/wavpack -hb256x -y \"%W\" \"%O\"",
       "wavpack"},
      {"TTA", kTta, {}, "a.Tta", "%P/Plugins/TtaEnc -e \"%W\" -o \"%O\"", "tta"},
      {"WMA default", kWma, {}, "a.Wma", "", "wmav2"},
      {"WMA 64", kWma, quality(8), "b.Wma", "", "wmav2"},
  };
  for (const TargetCase &c : cases) {
    SCOPED_TRACE(c.name);
    const QString out = dir.path() + QStringLiteral("/out ") + QLatin1String(c.file);
    // Assigning a fresh recorder clears what the previous case recorded while the engine keeps
    // referring to the same object.
    window = EncoderRecorder();
    // Options are set before each routine because the engine keeps the last ones given.
    engine.setOptions(c.options);
    const StepResult result = c.routine(engine, wav, out);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(window.notices.isEmpty()) << window.notices.join(QLatin1Char('\n')).toStdString();
    QString expected = QString::fromUtf8(c.display);
    expected.replace(QStringLiteral("%P"), buildDir())
        .replace(QStringLiteral("%W"), wav)
        .replace(QStringLiteral("%O"), out);
    // Only the WMA cases expect no command line: they are encoded without an outside program.
    if (expected.isEmpty())
      EXPECT_TRUE(window.commandLines.isEmpty());
    else
      EXPECT_EQ(window.commandLines, QStringList{expected});
    EXPECT_EQ(testing_support::probeStream(out).codec, QLatin1String(c.codec));
    // The 0.08 s allowance covers encoder padding and frame rounding.
    EXPECT_NEAR(decodedSeconds(out), kSeconds, 0.08);
    // A successful routine leaves the stop button disabled and the bar back at 0.
    EXPECT_FALSE(window.stopEnabled);
    EXPECT_EQ(window.bar, 0);
  }
}

// The APE routine goes through a wrapper handed to the engine; position 3 must map to level 3000
// and position 0 to 2000.
TEST_F(Encoders, ApeThroughTheWrapperAtTheChosenLevel) {
  cMACAudioSimple wrapper;
  for (int position : {0, 3}) {
    SCOPED_TRACE(position);
    const QString out = dir.path() + QStringLiteral("/a%1.Ape").arg(position);
    engine.setOptions(quality(position));
    // Set first so that the later check proves the routine itself disabled stop.
    window.stopEnabled = true;
    engine.setApeWrapper(&wrapper);
    EXPECT_TRUE(engine.EncodeApe(wav, out).ok);
    EXPECT_EQ(wrapper.CompressionLevel(), position == 3 ? 3000 : 2000);
    EXPECT_FALSE(window.stopEnabled);
    EXPECT_EQ(testing_support::probeStream(out).codec, QStringLiteral("ape"));
    // Equal decoded samples show the APE output is lossless.
    EXPECT_EQ(testing_support::decodeWithFfmpeg(out), testing_support::decodeWithFfmpeg(wav));
  }
}

// OFR and PAC have no encoder here: each routine must fail, say it showed a notice and create no
// file.
TEST_F(Encoders, ClosedFormatsFailWithTheNoticeAndNoFile) {
  using FileRoutine = StepResult (EncoderEngine::*)(const QString &, const QString &);
  struct Case {
    FileRoutine routine;
    const char *name;
    const char *target;
  } cases[] = {{&EncoderEngine::EncodeOfr, "a.Ofr", "OFR"},
               {&EncoderEngine::EncodePac, "a.Pac", "PAC"}};
  for (const auto &[routine, name, target] : cases) {
    const QString out = dir.path() + QLatin1Char('/') + QLatin1String(name);
    window = EncoderRecorder();
    const StepResult result = (engine.*routine)(wav, out);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.noticeShown);
    // The cause is named: no encoder of the format here.
    varelune::encoding::Failure noEncoder;
    noEncoder.cause = varelune::encoding::Cause::NoEncoder;
    noEncoder.target = target;
    EXPECT_EQ(window.notices, QStringList{varelune::encoding::failureNotice(wav, noEncoder)});
    EXPECT_FALSE(QFile::exists(out));
  }
}

// Said once, naming the file.
TEST_F(Encoders, UnreadableSourceGivesTheReadNoticeAndNoOutput) {
  const QString bogus = dir.path() + QStringLiteral("/bogus.wav");
  // Text bytes with a .wav name, so opening the source fails before any encoder runs.
  testing_support::writeFile(bogus, QByteArray("not audio at all"));
  const QString out = dir.path() + QStringLiteral("/x.Mp3");
  EXPECT_FALSE(engine.EncodeMp3(bogus, out).ok);
  EXPECT_EQ(window.notices, QStringList{cannotReadSourceNotice(bogus)});
  // The read notice ends with a line naming only the file, not its folder.
  EXPECT_TRUE(window.notices.first().endsWith(QString::fromUtf8("\n檔案：bogus.wav")));
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_FALSE(window.stopEnabled);

  window = EncoderRecorder();
  // The WMA route, which has no outside encoder, gives the same single notice for the same file.
  EXPECT_FALSE(engine.EncodeWma(bogus, dir.path() + QStringLiteral("/x.Wma")).ok);
  EXPECT_EQ(window.notices, QStringList{cannotReadSourceNotice(bogus)});
  EXPECT_FALSE(window.stopEnabled);
  // A .wv input has no decoder row: nothing is opened.
  EXPECT_EQ(engine.OpenDecodeStream(dir.path() + QStringLiteral("/a.wv")), 0u);
}

TEST_F(Encoders, AnEncoderThatIsMissingFailsWithTheReadNotice) {
  // An AAC encoder asked for another container cannot be started.
  const QString out = dir.path() + QStringLiteral("/x.Wav");
  // Only the read notice appears; no separate notice for the encoder.
  EXPECT_FALSE(engine.EncodeAac(wav, out).ok);
  EXPECT_EQ(window.notices, QStringList{cannotReadSourceNotice(wav)});
  EXPECT_FALSE(window.stopEnabled);
}

TEST_F(Encoders, MissingPluginGivesTheReadNoticeAndNoFile) {
  QTemporaryDir emptyProgramFolder;
  // With an empty program folder no plugin can be found; the build folder is restored right after
  // the call so later tests find their plugins again.
  varelune::setProgramFolder(emptyProgramFolder.path());
  const QString out = dir.path() + QStringLiteral("/x.Mp3");
  const StepResult result = engine.EncodeMp3(wav, out);
  varelune::setProgramFolder(buildDir());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.noticeShown);
  EXPECT_EQ(window.notices, QStringList{cannotReadSourceNotice(wav)});
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_FALSE(window.stopEnabled);
}

TEST_F(Encoders, TheSourceItselfIsNeverTheOutput) {
  // Both routines must refuse a source that is also the output, leaving its bytes untouched.
  const QByteArray before = testing_support::readFile(wav);
  EXPECT_FALSE(engine.DecodeToWav(wav, wav).ok);
  EXPECT_FALSE(engine.EncodeTta(wav, wav).ok);
  EXPECT_EQ(testing_support::readFile(wav), before);
}

TEST_F(Encoders, DecodeToWavWritesTheHeaderFromTheBytesWritten) {
  const QString flac = dir.path() + QStringLiteral("/src.flac");
  ASSERT_TRUE(testing_support::makeTone(flac, {22050, 1, 16, 1.0, 330.0}));
  const QString out = dir.path() + QStringLiteral("/out.Wav");
  // An older, longer file at the path leaves no tail behind.
  testing_support::writeFile(out, QByteArray(200000, 'z'));
  EXPECT_TRUE(engine.DecodeToWav(flac, out).ok);
  const QByteArray bytes = testing_support::readFile(out);
  ASSERT_GE(bytes.size(), 44);
  // Reads a little-endian unsigned 32-bit value; each byte goes through quint8 first so a high
  // byte cannot sign-extend.
  const auto le32 = [&](int at) {
    return static_cast<quint32>(static_cast<quint8>(bytes[at])) |
           static_cast<quint32>(static_cast<quint8>(bytes[at + 1])) << 8 |
           static_cast<quint32>(static_cast<quint8>(bytes[at + 2])) << 16 |
           static_cast<quint32>(static_cast<quint8>(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
  // One second of 22050 Hz mono 16-bit audio is 44100 data bytes; the RIFF size at offset 4 is the
  // file size less 8, and offset 24 holds the sample rate.
  EXPECT_EQ(le32(40), static_cast<quint32>(bytes.size() - 44));
  EXPECT_EQ(le32(4), static_cast<quint32>(bytes.size() - 8));
  EXPECT_EQ(le32(24), 22050u);
  EXPECT_EQ(le32(28), 44100u);  // block align 2 x rate
  EXPECT_EQ(bytes.size() - 44, 44100);
  EXPECT_EQ(testing_support::decodeWithFfmpeg(out), testing_support::decodeWithFfmpeg(flac));
  // Progress reaches 100 during the decode and is reset to 0 at the end, with the label showing "0
  // %".
  EXPECT_EQ(window.bars.last(), 0);
  EXPECT_TRUE(window.bars.contains(100));
  EXPECT_EQ(window.label, QStringLiteral("0 %"));
}

}  // namespace
