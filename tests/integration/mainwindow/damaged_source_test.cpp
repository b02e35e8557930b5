// Through the window and the real encoders: a lossless source with one
// changed byte that its format's own checks catch is never converted as if
// whole, into any kind of target: the item fails with the notice, and
// neither an output nor a temporary is left.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "common/cmacaudiosimple.h"
#include "platform/ape/macdll.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

struct Format {
  const char *name;
  int position;           // in ComIntSet or ComOutSet
  const char *extension;  // of the source's file, or of the output
};

constexpr Format kFlacSource{"Flac", 4, ".flac"}, kWvSource{"Wv", 6, ".wv"},
    kApeSource{"Ape", 1, ".ape"}, kTtaSource{"Tta", 8, ".tta"};
constexpr Format kWav{"Wav", 14, ".Wav"}, kMp3{"Mp3", 0, ".Mp3"}, kFlac{"Flac", 4, ".Flac"};

bool fails(const QString &program, const QStringList &arguments) {
  return testing_support::run(program, arguments).exitCode != 0;
}

// What the format's own checks say of a file: true when a real decoder
// finds it damaged.
bool checksFail(const Format &source, const QString &path) {
  const std::string name = source.name;
  if (name == "Flac") return fails(q("flac"), {q("-t"), q("-s"), path});
  if (name == "Wv") return fails(q("wvunpack"), {q("-q"), q("-v"), path});
  if (name == "Ape") {
    std::int32_t percent = 0, kill = 0;
    return macdll::VerifyFile(QFile::encodeName(path).constData(), &percent, nullptr, &kill) != 0;
  }
  return fails(q("ffmpeg"), {q("-v"), q("error"), q("-xerror"), q("-err_detect"),
                             q("crccheck+explode"), q("-i"), path, q("-f"), q("null"), q("-")});
}

// Whole and damaged copies of one tone in each checked lossless format: the
// damaged one differs from the whole one in one byte of its audio frames,
// chosen where the format's checks see it.
class Fixtures {
 public:
  static const Fixtures &get() {
    static const Fixtures made;
    return made;
  }
  QString damaged(const Format &source) const { return damaged_.at(source.name); }

 private:
  Fixtures() {
    const QString wav = folder_.path() + q("/tone.wav");
    testing_support::ToneSpec spec;
    spec.seconds = 3.0;
    if (!testing_support::makeTone(wav, spec)) return;
    const auto whole = [&](const Format &f) -> QString {
      return folder_.path() + q("/whole") + q(f.extension);
    };
    testing_support::run(q("flac"), {q("-s"), q("-f"), q("-o"), whole(kFlacSource), wav});
    testing_support::run(q("wavpack"), {q("-q"), q("-y"), wav, q("-o"), whole(kWvSource)});
    testing_support::run(testing_support::pluginsDir() + q("/TtaEnc"),
                         {q("-e"), wav, q("-o"), whole(kTtaSource)});
    varelune::cMACAudioSimple ape;
    ape.setWavFileName(wav);
    ape.setApeFileName(whole(kApeSource));
    ape.Compress();
    for (const Format &f : {kFlacSource, kWvSource, kApeSource, kTtaSource}) damage(f, whole(f));
  }

  void damage(const Format &source, const QString &whole) {
    const QByteArray bytes = testing_support::readFile(whole);
    if (bytes.size() < 4096 || checksFail(source, whole)) return;
    const QString path = folder_.path() + q("/damaged") + q(source.extension);
    // From the middle of the audio on, the first changed byte its checks see.
    for (qsizetype at = bytes.size() / 2; at < bytes.size() / 2 + 64; at += 7) {
      QByteArray changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ 0x5A);
      if (!testing_support::writeFile(path, changed)) return;
      if (checksFail(source, path)) {
        damaged_[source.name] = path;
        return;
      }
    }
  }

  QTemporaryDir folder_;
  std::map<std::string, QString> damaged_;
};

struct Road {
  Format source;
  Format target;
};

void PrintTo(const Road &r, std::ostream *out) {
  *out << r.source.name << " to " << r.target.name;
}

class DamagedSource : public WindowRunFixture<::testing::TestWithParam<Road>> {};

TEST_P(DamagedSource, FailsWithTheNoticeAndLeavesNoOutput) {
  const Road &r = GetParam();
  ASSERT_TRUE(Fixtures::get().damaged(r.source).size() > 0) << "fixture not made";
  const QString source = dir.path() + q("/tone") + q(r.source.extension);
  ASSERT_TRUE(QFile::copy(Fixtures::get().damaged(r.source), source));
  EXPECT_TRUE(runOne(r.source.position, r.target.position, source));
  EXPECT_EQ(tray.messages().count(endNotice()), 0) << shown();
  EXPECT_FALSE(tray.messages().filter(errorWord()).isEmpty()) << shown();
  EXPECT_FALSE(QFile::exists(outFolder() + q("/tone") + q(r.target.extension)));
  EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

const Road kRoads[] = {
    {kFlacSource, kWav}, {kFlacSource, kMp3}, {kFlacSource, kFlac}, {kTtaSource, kWav},
    {kTtaSource, kMp3},  {kTtaSource, kFlac}, {kApeSource, kWav},   {kApeSource, kMp3},
    {kApeSource, kFlac}, {kWvSource, kWav},   {kWvSource, kMp3},    {kWvSource, kFlac},
};

INSTANTIATE_TEST_SUITE_P(Window, DamagedSource, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road> &info) {
                           return std::string(info.param.source.name) + "To" +
                                  info.param.target.name;
                         });

}  // namespace
