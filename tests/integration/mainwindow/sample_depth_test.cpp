// Through the window and the real encoders: a lossless target keeps the
// samples of a 24-bit source exactly, a target that cannot hold them says
// so, and a source without a single sample fails for every target.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "common/tray.h"
#include "mainwindow/frmmain.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

using varelune::mainwindow::FrmMain;

namespace {

const QString kEndNotice = endNotice();
const QString kErrorWord = errorWord();

struct Target {
  const char *name;
  int target;  // the target box; the source is a WAV file
  const char *output;
};

void PrintTo(const Target &t, std::ostream *out) {
  *out << t.name;
}

class WindowRun : public WindowRunFixture<::testing::TestWithParam<Target>> {
 protected:
  QString output(const Target &t) const {
    return outFolder() + QLatin1Char('/') + QLatin1String(t.output);
  }

  void convert(const Target &t, const QString &source) {
    FrmMain window;
    window.show();
    window.selectEntry(window.ComIntSet, 0);  // WAV
    window.selectEntry(window.ComOutSet, t.target);
    window.FilePath->setText(outFolder());
    window.AddSingleFile(source);
    tray.notices.clear();
    window.CmdWavStart->click();
  }
};

class LosslessTarget : public WindowRun {};

TEST_P(LosslessTarget, KeepsEvery24BitSampleExactly) {
  const Target &t = GetParam();
  const QString source = dir.path() + QStringLiteral("/deep.wav");
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, 24, 2.0, 997.0}));
  const QByteArray samples = testing_support::decodeWithFfmpeg(source, QStringLiteral("s32le"));
  ASSERT_FALSE(samples.isEmpty());
  convert(t, source);
  EXPECT_EQ(tray.messages().count(kEndNotice), 1) << shown();
  const QString made =
      outFolder() + QStringLiteral("/deep") + QString::fromUtf8(std::strchr(t.output, '.'));
  const QByteArray decoded = testing_support::decodeWithFfmpeg(made, QStringLiteral("s32le"));
  ASSERT_EQ(decoded.size(), samples.size());
  EXPECT_TRUE(decoded == samples) << "the samples are not the source's";
}

const Target kLossless[] = {
    {"Flac", 4, "song.Flac"},
    {"Wv", 6, "song.Wv"},
    {"Ape", 1, "song.Ape"},
    {"Tta", 7, "song.Tta"},
};

INSTANTIATE_TEST_SUITE_P(Window, LosslessTarget, ::testing::ValuesIn(kLossless),
                         [](const auto &info) { return std::string(info.param.name); });

// Shorten holds 8 and 16 bits: a deeper source fails rather than losing bits.
TEST_F(WindowRun, ShortenRefusesA24BitSource) {
  const QString source = dir.path() + QStringLiteral("/deep.wav");
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, 24, 1.0, 997.0}));
  convert({"Shn", 12, "deep.Shn"}, source);
  EXPECT_EQ(tray.messages().count(kEndNotice), 0) << shown();
  EXPECT_FALSE(tray.messages().filter(kErrorWord).isEmpty()) << shown();
  EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

class AnyTarget : public WindowRun {};

TEST_P(AnyTarget, ASourceWithoutSamplesFailsWithTheNotice) {
  const Target &t = GetParam();
  const QString source = dir.path() + QStringLiteral("/empty.wav");
  // A whole WAV header: 44.1 kHz, stereo, 16 bits, no data.
  QByteArray wav(
      "RIFF\x24\0\0\0WAVEfmt "
      "\x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0data\0\0\0\0",
      44);
  ASSERT_TRUE(testing_support::writeFile(source, wav));
  convert(t, source);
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
