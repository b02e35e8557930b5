// Through the window and the real encoders: every lossless source of 24 bits
// keeps its samples exactly in every lossless target, a target that cannot
// hold them says so, and a source without a single sample fails for every
// target.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "common/cmacaudiosimple.h"
#include "common/tray.h"
#include "mainwindow/frmmain.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

using varelune::mainwindow::FrmMain;

namespace {

const QString kEndNotice = endNotice();
const QString kErrorWord = errorWord();

QString q(const char *text) {
  return QString::fromUtf8(text);
}

struct Format {
  const char *name;
  int position;           // in ComIntSet or ComOutSet
  const char *extension;  // of the source's file, or of the output
};

// Sources (ComIntSet) and targets (ComOutSet).
constexpr Format kWavSource{"Wav", 0, ".wav"}, kFlacSource{"Flac", 4, ".flac"},
    kWvSource{"Wv", 6, ".wv"}, kApeSource{"Ape", 1, ".ape"}, kTtaSource{"Tta", 8, ".tta"};
constexpr Format kFlac{"Flac", 4, ".Flac"}, kWv{"Wv", 6, ".Wv"}, kApe{"Ape", 1, ".Ape"},
    kTta{"Tta", 7, ".Tta"}, kWav{"Wav", 14, ".Wav"}, kShn{"Shn", 12, ".Shn"},
    kMp3{"Mp3", 0, ".Mp3"};

struct Road {
  Format source;
  Format target;
};

void PrintTo(const Road &r, std::ostream *out) {
  *out << r.source.name << " to " << r.target.name;
}

std::string roadName(const ::testing::TestParamInfo<Road> &info) {
  return std::string(info.param.source.name) + "To" + info.param.target.name;
}

// A 24-bit fixture with every bit in use (a tone computed in double
// precision; FFmpeg's sine source has 16 bits only), then the same samples
// in each lossless source format.
class DeepSources {
 public:
  // Made once for the whole binary; its folder goes when the program ends.
  static const DeepSources &get() {
    static const DeepSources made;
    return made;
  }
  QString path(const Format &source) const { return paths_.at(source.name); }
  const QByteArray &samples() const { return samples_; }

 private:
  DeepSources() {
    const QString wav = folder_.path() + q("/deep.wav");
    using testing_support::run;
    if (run(q("ffmpeg"), {q("-v"), q("error"), q("-y"), q("-f"), q("lavfi"), q("-i"),
                          q("aevalsrc=0.5*sin(2*PI*997*t)|0.4*sin(2*PI*441*t):s=44100:d=1"),
                          q("-c:a"), q("pcm_s24le"), wav})
            .exitCode != 0)
      return;
    samples_ = testing_support::decodeWithFfmpeg(wav, q("s32le"));
    const auto made = [&](const Format &f) -> QString {
      return folder_.path() + q("/deep") + q(f.extension);
    };
    paths_[kWavSource.name] = wav;
    if (run(q("flac"), {q("-s"), q("-f"), q("-o"), made(kFlacSource), wav}).exitCode == 0)
      paths_[kFlacSource.name] = made(kFlacSource);
    if (run(q("wavpack"), {q("-q"), q("-y"), wav, q("-o"), made(kWvSource)}).exitCode == 0)
      paths_[kWvSource.name] = made(kWvSource);
    if (run(q("ffmpeg"),
            {q("-v"), q("error"), q("-y"), q("-i"), wav, q("-c:a"), q("tta"), made(kTtaSource)})
            .exitCode == 0)
      paths_[kTtaSource.name] = made(kTtaSource);
    varelune::cMACAudioSimple ape;
    ape.setWavFileName(wav);
    ape.setApeFileName(made(kApeSource));
    if (ape.Compress()) paths_[kApeSource.name] = made(kApeSource);
  }

  QTemporaryDir folder_;
  std::map<std::string, QString> paths_;
  QByteArray samples_;
};

class WindowRun : public WindowRunFixture<::testing::TestWithParam<Road>> {
 protected:
  // The source copied into the test's own folder, then converted through
  // the window's controls; the path the output gets.
  QString convert(const Road &r) {
    const QString source = dir.path() + q("/deep") + q(r.source.extension);
    const QString fixture = DeepSources::get().path(r.source);
    EXPECT_TRUE(QFile::copy(fixture, source)) << "fixture " << r.source.name << " not made";
    runOne(r.source.position, r.target.position, source);
    return outFolder() + q("/deep") + q(r.target.extension);
  }
};

class LosslessRoad : public WindowRun {};

TEST_P(LosslessRoad, KeepsEvery24BitSampleExactly) {
  const QString output = convert(GetParam());
  EXPECT_EQ(tray.messages().count(kEndNotice), 1) << shown();
  const QByteArray decoded = testing_support::decodeWithFfmpeg(output, q("s32le"));
  const QByteArray &samples = DeepSources::get().samples();
  ASSERT_GT(samples.size(), 44100 * 8 / 2);
  ASSERT_EQ(decoded.size(), samples.size());
  EXPECT_TRUE(decoded == samples) << "the samples are not the source's";
}

// Every lossless source into every lossless target; WAV to WAV is refused
// as designed.
const Road kLosslessRoads[] = {
    {kWavSource, kFlac},  {kWavSource, kWv},  {kWavSource, kApe},  {kWavSource, kTta},
    {kFlacSource, kFlac}, {kFlacSource, kWv}, {kFlacSource, kApe}, {kFlacSource, kTta},
    {kFlacSource, kWav},  {kWvSource, kFlac}, {kWvSource, kWv},    {kWvSource, kApe},
    {kWvSource, kTta},    {kWvSource, kWav},  {kApeSource, kFlac}, {kApeSource, kWv},
    {kApeSource, kApe},   {kApeSource, kTta}, {kApeSource, kWav},  {kTtaSource, kFlac},
    {kTtaSource, kWv},    {kTtaSource, kApe}, {kTtaSource, kTta},  {kTtaSource, kWav},
};

INSTANTIATE_TEST_SUITE_P(Window, LosslessRoad, ::testing::ValuesIn(kLosslessRoads), roadName);

// Shorten holds 8 and 16 bits: a deeper source fails with the notice
// rather than losing bits, whatever road it comes by.
class ShortenRoad : public WindowRun {};

TEST_P(ShortenRoad, RefusesA24BitSource) {
  const QString output = convert(GetParam());
  EXPECT_EQ(tray.messages().count(kEndNotice), 0) << shown();
  EXPECT_FALSE(tray.messages().filter(kErrorWord).isEmpty()) << shown();
  EXPECT_FALSE(QFile::exists(output));
  EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files | QDir::Hidden).filter(q(".vl-")),
            QStringList());
}

const Road kShortenRoads[] = {
    {kWavSource, kShn}, {kFlacSource, kShn}, {kWvSource, kShn},
    {kApeSource, kShn}, {kTtaSource, kShn},
};

INSTANTIATE_TEST_SUITE_P(Window, ShortenRoad, ::testing::ValuesIn(kShortenRoads), roadName);

// A lossy target still takes a deep source (at the designed 16 bits).
class LossyRoad : public WindowRun {};

TEST_P(LossyRoad, StillConverts) {
  const QString output = convert(GetParam());
  EXPECT_EQ(tray.messages().count(kEndNotice), 1) << shown();
  EXPECT_NEAR(testing_support::probeDuration(output), 1.0, 0.1);
}

const Road kLossyRoads[] = {{kFlacSource, kMp3}, {kWvSource, kMp3}};

INSTANTIATE_TEST_SUITE_P(Window, LossyRoad, ::testing::ValuesIn(kLossyRoads), roadName);

struct Target {
  const char *name;
  int target;  // the target box; the source is a WAV file
  const char *output;
};

void PrintTo(const Target &t, std::ostream *out) {
  *out << t.name;
}

class AnyTarget : public WindowRunFixture<::testing::TestWithParam<Target>> {};

TEST_P(AnyTarget, ASourceWithoutSamplesFailsWithTheNotice) {
  const Target &t = GetParam();
  const QString source = dir.path() + QStringLiteral("/empty.wav");
  // A whole WAV header: 44.1 kHz, stereo, 16 bits, no data.
  QByteArray wav(
      "RIFF\x24\0\0\0WAVEfmt "
      "\x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0data\0\0\0\0",
      44);
  ASSERT_TRUE(testing_support::writeFile(source, wav));
  FrmMain window;
  window.show();
  window.selectEntry(window.ComIntSet, 0);  // WAV
  window.selectEntry(window.ComOutSet, t.target);
  window.FilePath->setText(outFolder());
  window.AddSingleFile(source);
  tray.notices.clear();
  window.CmdWavStart->click();
  EXPECT_EQ(tray.messages().count(kEndNotice), 0) << shown();
  EXPECT_FALSE(tray.messages().filter(kErrorWord).isEmpty()) << shown();
  EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

const Target kAll[] = {
    {"Mp3", 0, "empty.Mp3"},  {"Ape", 1, "empty.Ape"},   {"Mpc", 2, "empty.Mpc"},
    {"Ogg", 3, "empty.Ogg"},  {"Flac", 4, "empty.Flac"}, {"Aac", 5, "empty.Aac"},
    {"Wv", 6, "empty.Wv"},    {"Tta", 7, "empty.Tta"},   {"Wma", 9, "empty.Wma"},
    {"Mp4", 10, "empty.Mp4"}, {"M4a", 11, "empty.M4a"},  {"Shn", 12, "empty.Shn"},
};

INSTANTIATE_TEST_SUITE_P(Window, AnyTarget, ::testing::ValuesIn(kAll),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
