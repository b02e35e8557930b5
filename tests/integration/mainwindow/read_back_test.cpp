// Through the window and the real encoders: what the program writes into a
// lossless target it reads back as a source, sample for sample. A WAV of 8,
// 16, 24 or 32 bits goes into each lossless target, and that file comes back
// into WAV through the window again. A target that cannot hold the depth
// may refuse it with its notice, and then makes nothing.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

constexpr int kWavSourcePosition = 0;
constexpr int kWavTargetPosition = 14;

struct Target {
  const char *name;
  int target;                 // in ComOutSet
  const char *written;        // the extension the program gives it
  int source;                 // in ComIntSet, to read it back
  const char *readExtension;  // its name as a source
};

constexpr Target kTargets[] = {
    {"Flac", 4, ".Flac", 4, ".flac"}, {"Wv", 6, ".Wv", 6, ".wv"},
    {"Ape", 1, ".Ape", 1, ".ape"},    {"Tta", 7, ".Tta", 8, ".tta"},
    {"Shn", 12, ".Shn", 11, ".shn"},
};

struct Case {
  Target target;
  int bits;
};

void PrintTo(const Case &c, std::ostream *out) {
  *out << c.target.name << " at " << c.bits << " bits";
}

// A tone that uses every bit of its depth (computed in double precision),
// one WAV per depth, made once for the binary.
class Originals {
 public:
  static const Originals &get() {
    static const Originals made;
    return made;
  }
  QString path(int bits) const { return paths_.at(bits); }

 private:
  Originals() {
    const std::map<int, const char *> codecs = {
        {8, "pcm_u8"}, {16, "pcm_s16le"}, {24, "pcm_s24le"}, {32, "pcm_s32le"}};
    for (const auto &[bits, codec] : codecs) {
      const QString wav = folder_.path() + QStringLiteral("/tone%1.wav").arg(bits);
      if (testing_support::run(
              q("ffmpeg"), {q("-v"), q("error"), q("-y"), q("-f"), q("lavfi"), q("-i"),
                            q("aevalsrc=0.6*sin(2*PI*997*t)|0.45*sin(2*PI*441*t+0.3):s=44100:d=1"),
                            q("-c:a"), q(codec), wav})
              .exitCode == 0)
        paths_[bits] = wav;
    }
  }

  QTemporaryDir folder_;
  std::map<int, QString> paths_;
};

class ReadBack : public WindowRunFixture<::testing::TestWithParam<Case>> {
 protected:
  static void clear(const QString &folder) {
    QDir out(folder);
    for (const QString &name : out.entryList(QDir::Files | QDir::Hidden)) out.remove(name);
  }
};

TEST_P(ReadBack, GivesTheOriginalSamples) {
  const Case &c = GetParam();
  const QString original = Originals::get().path(c.bits);
  const QString source = dir.path() + q("/tone.wav");
  ASSERT_TRUE(QFile::copy(original, source));

  runOne(kWavSourcePosition, c.target.target, source);
  const QString written = outFolder() + q("/tone") + q(c.target.written);
  if (tray.messages().count(endNotice()) == 0) {
    // A target that cannot hold the depth refuses it, and makes nothing.
    EXPECT_FALSE(tray.messages().filter(errorWord()).isEmpty()) << shown();
    EXPECT_FALSE(QFile::exists(written));
    RecordProperty("refused", shown());
    return;
  }
  ASSERT_TRUE(QFile::exists(written)) << shown();

  const QString readSource = dir.path() + q("/back") + q(c.target.readExtension);
  ASSERT_TRUE(QFile::rename(written, readSource));
  clear(outFolder());
  runOne(c.target.source, kWavTargetPosition, readSource);
  EXPECT_EQ(tray.messages().count(endNotice()), 1) << shown();
  const QString back = outFolder() + q("/back.Wav");
  ASSERT_TRUE(QFile::exists(back)) << shown();

  // Both as 32-bit samples: the same values whatever width each file has.
  const QByteArray expected = testing_support::decodeWithFfmpeg(original, q("s32le"));
  const QByteArray got = testing_support::decodeWithFfmpeg(back, q("s32le"));
  ASSERT_EQ(expected.size(), 44100 * 2 * 4);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the samples read back are not the original's";
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Target &target : kTargets)
    for (int bits : {8, 16, 24, 32}) cases.push_back({target, bits});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Window, ReadBack, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return std::string(info.param.target.name) +
                                  std::to_string(info.param.bits) + "Bits";
                         });

}  // namespace
