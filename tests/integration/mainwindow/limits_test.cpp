// Through the window and the real encoders: a source that a target cannot
// hold exactly is refused before its encoder runs, with a notice that names
// the file and the cause; an 8-bit source keeps its 8 bits in the lossless
// targets that store them; in a batch the notice names the file that failed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "mainwindow/frmmain.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"

using varelune::mainwindow::FrmMain;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

const QString kEndNotice = endNotice();
const QString kLeadIn = q("Varelune 2005 在轉換檔案時發生錯誤，可能原始檔案有問題或毀損...");
const QString kAskForFiles = q("請確定清單中是否有載入檔案");

// Source and target positions of the window's boxes.
constexpr int kWavSource = 0, kFlacSource = 4, kWvSource = 6, kOfrSource = 9, kPacSource = 12,
              kMp4Source = 13;
constexpr int kMp3 = 0, kApe = 1, kMpc = 2, kFlac = 4, kWv = 6, kTta = 7, kShn = 12, kWav = 14;

// A WAV of ffmpeg's in the codec's encoding.
bool makeWav(const QString &path, const char *codec, int channels, int rate) {
  return testing_support::run(
             q("ffmpeg"), QStringList{q("-v"), q("error"), q("-y"), q("-f"), q("lavfi"), q("-i"),
                                      q("sine=frequency=441:duration=1:sample_rate=%1").arg(rate)}
                              << testing_support::channelArguments(channels)
                              << QStringList{q("-c:a"), q(codec), path})
             .exitCode == 0;
}

bool makeWv(const QString &wav, const QString &wv) {
  return testing_support::run(q("wavpack"), {q("-q"), q("-y"), wav, q("-o"), wv}).exitCode == 0;
}

bool makeFlac(const QString &wav, const QString &flac) {
  return testing_support::run(q("flac"), {q("-s"), q("-f"), q("-o"), flac, wav}).exitCode == 0;
}

class Limits : public WindowRunFixture<::testing::Test> {
 protected:
  // The failure notices of the last run.
  QStringList failures() const { return tray.messages().filter(kLeadIn); }
  QStringList outputs() const {
    return QDir(outFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QString path(const char *name) const { return dir.path() + QLatin1Char('/') + q(name); }

  // A refusal: no success, one notice naming the file and the cause, and
  // nothing written but `left`.
  void expectRefused(const QString &source, const QString &cause, const QStringList &left = {}) {
    EXPECT_EQ(tray.messages().count(kEndNotice), 0) << shown();
    const QStringList notices = failures();
    ASSERT_EQ(notices.size(), 1) << shown();
    EXPECT_TRUE(notices.first().contains(QFileInfo(source).fileName())) << shown();
    EXPECT_TRUE(notices.first().contains(cause)) << shown() << "\nwanted: " << cause.toStdString();
    EXPECT_EQ(outputs(), left) << shown();
  }
};

TEST_F(Limits, A32BitWavIntoTtaIsRefusedWithItsCause) {
  const QString source = path("deep32.wav");
  ASSERT_TRUE(makeWav(source, "pcm_s32le", 2, 44100));
  runOne(kWavSource, kTta, source);
  expectRefused(source, q("TTA 格式最多只能保存 24 位元的樣本，來源是 32 位元"));
}

TEST_F(Limits, A32BitWvIntoTtaIsRefusedWithItsCause) {
  const QString wav = path("deep32.wav");
  const QString source = path("deep32.wv");
  ASSERT_TRUE(makeWav(wav, "pcm_s32le", 2, 44100));
  ASSERT_TRUE(makeWv(wav, source));
  QFile::remove(wav);
  runOne(kWvSource, kTta, source);
  // The decoded WAV stays, as it does while ChkDelWav is not ticked.
  expectRefused(source, q("TTA 格式最多只能保存 24 位元的樣本，來源是 32 位元"), {q("deep32.Wav")});
}

struct LimitCase {
  const char *name;
  const char *codec;  // of the WAV source
  int channels;
  int rate;
  int target;
  const char *cause;  // what the notice says
};

void PrintTo(const LimitCase &c, std::ostream *out) {
  *out << c.name;
}

class LimitRefusal : public Limits, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitRefusal, NamesTheFileAndTheCauseAndWritesNothing) {
  const LimitCase &c = GetParam();
  const QString source = path("source.wav");
  ASSERT_TRUE(makeWav(source, c.codec, c.channels, c.rate));
  runOne(kWavSource, c.target, source);
  expectRefused(source, q(c.cause));
}

const LimitCase kLimitCases[] = {
    {"SurroundIntoMp3", "pcm_s16le", 6, 44100, kMp3,
     "MP3 格式最多只能保存 2 個聲道，來源有 6 個聲道"},
    {"SurroundIntoApe", "pcm_s16le", 6, 44100, kApe,
     "APE 格式最多只能保存 2 個聲道，來源有 6 個聲道"},
    {"HighRateIntoMpc", "pcm_s16le", 2, 96000, kMpc, "MPC 格式無法保存 96000 Hz 的取樣率"},
    {"Deep24IntoShn", "pcm_s24le", 2, 44100, kShn,
     "SHN 格式最多只能保存 16 位元的樣本，來源是 24 位元"},
    {"Deep32IntoApe", "pcm_s32le", 2, 44100, kApe,
     "APE 格式最多只能保存 24 位元的樣本，來源是 32 位元"},
    {"FloatIntoFlac", "pcm_f32le", 2, 44100, kFlac, "FLAC 格式無法完整保存來源的浮點數樣本"},
    {"FloatIntoTta", "pcm_f32le", 2, 44100, kTta, "TTA 格式無法完整保存來源的浮點數樣本"},
    {"NineChannelsIntoShn", "pcm_s16le", 9, 44100, kShn,
     "SHN 格式最多只能保存 8 個聲道，來源有 9 個聲道"},
    {"StudioRateIntoFlac", "pcm_s24le", 2, 705600, kFlac,
     "FLAC 格式無法保存 705600 Hz 的取樣率（最高 655350 Hz）"},
    {"HigherStudioRateIntoFlac", "pcm_s16le", 2, 768000, kFlac,
     "FLAC 格式無法保存 768000 Hz 的取樣率（最高 655350 Hz）"},
};

INSTANTIATE_TEST_SUITE_P(Window, LimitRefusal, ::testing::ValuesIn(kLimitCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct EightBitCase {
  const char *name;
  int source;             // ComIntSet
  const char *extension;  // of the source
  int target;
  const char *output;  // the output's extension
};

void PrintTo(const EightBitCase &c, std::ostream *out) {
  *out << c.name;
}

class EightBit : public Limits, public ::testing::WithParamInterface<EightBitCase> {};

TEST_P(EightBit, KeepsItsEightBitsExactly) {
  const EightBitCase &c = GetParam();
  const QString wav = path("eight.wav");
  ASSERT_TRUE(makeWav(wav, "pcm_u8", 2, 44100));
  const QByteArray samples = testing_support::decodeWithFfmpeg(wav, q("u8"));
  QString source = wav;
  if (c.source != kWavSource) {
    // The source made from the WAV, which itself stays out of the way.
    const QString kept = dir.path() + q("/kept/eight.wav");
    ASSERT_TRUE(QDir().mkpath(dir.path() + q("/kept")));
    ASSERT_TRUE(QFile::rename(wav, kept));
    source = path("eight") + q(c.extension);
    ASSERT_TRUE(c.source == kFlacSource ? makeFlac(kept, source) : makeWv(kept, source));
  }
  runOne(c.source, c.target, source);
  EXPECT_EQ(tray.messages().count(kEndNotice), 1) << shown();
  const QString output = outFolder() + q("/eight") + q(c.output);
  const testing_support::StreamInfo info = testing_support::probeStream(output);
  if (c.target == kWav)
    EXPECT_EQ(info.sampleFormat, q("u8"));
  else
    EXPECT_EQ(info.bitsPerRawSample, 8) << info.sampleFormat.toStdString();
  const QByteArray decoded = testing_support::decodeWithFfmpeg(output, q("u8"));
  ASSERT_GT(samples.size(), 44100);
  EXPECT_TRUE(decoded == samples) << "the samples are not the source's";
}

const EightBitCase kEightBitCases[] = {
    {"WavToFlac", kWavSource, ".wav", kFlac, ".Flac"},
    {"WavToWv", kWavSource, ".wav", kWv, ".Wv"},
    {"FlacToFlac", kFlacSource, ".flac", kFlac, ".Flac"},
    {"FlacToWv", kFlacSource, ".flac", kWv, ".Wv"},
    {"FlacToWav", kFlacSource, ".flac", kWav, ".Wav"},
    {"WvToFlac", kWvSource, ".wv", kFlac, ".Flac"},
    {"WvToWav", kWvSource, ".wv", kWav, ".Wav"},
};

INSTANTIATE_TEST_SUITE_P(Window, EightBit, ::testing::ValuesIn(kEightBitCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Limits, InABatchTheNoticeNamesTheFileThatFailed) {
  const QString good = path("good.wav");
  const QString deep = path("deep.wav");
  ASSERT_TRUE(makeWav(good, "pcm_s16le", 2, 44100));
  ASSERT_TRUE(makeWav(deep, "pcm_s32le", 2, 44100));
  FrmMain window;
  window.show();
  window.selectEntry(window.ComIntSet, kWavSource);
  window.selectEntry(window.ComOutSet, kTta);
  window.FilePath->setText(outFolder());
  window.AddSingleFile(good);
  window.AddSingleFile(deep);
  tray.notices.clear();
  window.CmdWavStart->click();
  EXPECT_EQ(tray.messages().count(kEndNotice), 0) << shown();
  const QStringList notices = failures();
  ASSERT_EQ(notices.size(), 1) << shown();
  EXPECT_TRUE(notices.first().contains(q("deep.wav"))) << shown();
  EXPECT_FALSE(notices.first().contains(q("good.wav"))) << shown();
  EXPECT_EQ(outputs(), QStringList{q("good.Tta")}) << shown();
}

// No OptimFROG or LPAC decoder here: that is the cause, not files missing
// from the list.
TEST_F(Limits, ASourceWithoutADecoderHereNamesIt) {
  const struct {
    int source;
    const char *file;
    QByteArray bytes;
    const char *cause;
  } rows[] = {
      {kOfrSource, "song.ofr", QByteArray("OFR ", 4) + QByteArray(4096, '\1'),
       "原因：此系統沒有 OptimFROG (OFR) 格式的解碼器。"},
      {kPacSource, "song.pac", QByteArray("LPAC", 4) + QByteArray(4096, '\1'),
       "原因：此系統沒有 LPAC (PAC) 格式的解碼器。"},
  };
  for (const auto &row : rows) {
    const QString source = path(row.file);
    ASSERT_TRUE(testing_support::writeFile(source, row.bytes));
    for (const int target : {kMp3, kApe, kWav}) {
      SCOPED_TRACE(std::string(row.file) + " into " + std::to_string(target));
      runOne(row.source, target, source);
      EXPECT_EQ(tray.messages().count(kEndNotice), 0) << shown();
      EXPECT_TRUE(tray.messages().filter(kAskForFiles).isEmpty()) << shown();
      const QStringList notices = failures();
      ASSERT_EQ(notices.size(), 1) << shown();
      EXPECT_TRUE(notices.first().contains(q("檔案：") + q(row.file))) << shown();
      EXPECT_TRUE(notices.first().contains(q(row.cause))) << shown();
      EXPECT_EQ(outputs(), QStringList()) << shown();
    }
  }
}

// FLAC takes 1 to 8 channels in whatever speaker layout the WAV names (flac
// itself refuses the 2.1 and back-centre 6.1 masks unless told otherwise):
// every sample arrives, on the stream road (16 bits) and the file road (24).
TEST_F(Limits, EveryChannelCountUpToEightGoesIntoFlacExactly) {
  const struct {
    const char *layout;  // FFmpeg's name, which sets the WAV's channel mask
    int channels;
  } rows[] = {{"mono", 1},      {"stereo", 2}, {"2.1", 3}, {"quad", 4}, {"5.0", 5},      {"5.1", 6},
              {"6.1(back)", 7}, {"7.1", 8},    {"3.0", 3}, {"4.0", 4},  {"7.1(wide)", 8}};
  for (const char *codec : {"pcm_s16le", "pcm_s24le"}) {
    for (const auto &row : rows) {
      SCOPED_TRACE(std::string(codec) + " " + row.layout);
      const QString source = path("layout.wav");
      ASSERT_TRUE(testing_support::run(
                      q("ffmpeg"),
                      {q("-v"), q("error"), q("-y"), q("-f"), q("lavfi"), q("-i"),
                       q("sine=frequency=441:duration=1"), q("-af"),
                       q("aformat=channel_layouts=") + q(row.layout), q("-c:a"), q(codec), source})
                      .exitCode == 0);
      ASSERT_EQ(testing_support::probeStream(source).channels, row.channels);
      runOne(kWavSource, kFlac, source);
      EXPECT_EQ(tray.messages().count(kEndNotice), 1) << shown();
      const QString output = outFolder() + q("/layout.Flac");
      const QString raw = q(codec) == q("pcm_s16le") ? q("s16le") : q("s32le");
      const QByteArray samples = testing_support::decodeWithFfmpeg(source, raw);
      ASSERT_GT(samples.size(), 44100);
      EXPECT_EQ(testing_support::probeStream(output).channels, row.channels);
      EXPECT_TRUE(testing_support::decodeWithFfmpeg(output, raw) == samples)
          << "the samples are not the source's";
      QFile::remove(output);
    }
  }
}

// Float samples the program's own decoding would round to integers (PCM
// float in an MP4 file): refused by the targets that keep every bit, rather
// than written rounded; a lossy target takes them.
TEST_F(Limits, FloatSamplesTheDecodingHereWouldRoundAreRefused) {
  const QString source = path("float.mp4");
  // A QuickTime file of float PCM, under the name the MP4 source reads.
  ASSERT_TRUE(
      testing_support::run(q("ffmpeg"), {q("-v"), q("error"), q("-y"), q("-f"), q("lavfi"), q("-i"),
                                         q("sine=frequency=441:duration=1"), q("-c:a"),
                                         q("pcm_f32be"), q("-f"), q("mov"), source})
          .exitCode == 0);
  for (const int target : {kWav, kWv}) {
    SCOPED_TRACE(target);
    runOne(kMp4Source, target, source);
    expectRefused(source, q("原因：此系統無法完整解碼來源的浮點數樣本。"));
  }
  runOne(kMp4Source, kMp3, source);
  EXPECT_EQ(tray.messages().count(kEndNotice), 1) << shown();
}

// A float WavPack into the WAV target: a float WAV of the very samples.
TEST_F(Limits, AFloatWavPackBecomesAFloatWavOfTheSameSamples) {
  const QString wav = path("float.wav");
  ASSERT_TRUE(makeWav(wav, "pcm_f32le", 2, 44100));
  const QByteArray samples = testing_support::decodeWithFfmpeg(wav, q("f32le"));
  const QString source = path("float.wv");
  ASSERT_TRUE(makeWv(wav, source));
  QFile::remove(wav);
  runOne(kWvSource, kWav, source);
  EXPECT_EQ(tray.messages().count(kEndNotice), 1) << shown();
  const QString output = outFolder() + q("/float.Wav");
  EXPECT_EQ(testing_support::probeStream(output).codec, q("pcm_f32le"));
  ASSERT_GT(samples.size(), 44100);
  EXPECT_TRUE(testing_support::decodeWithFfmpeg(output, q("f32le")) == samples);
}

}  // namespace
