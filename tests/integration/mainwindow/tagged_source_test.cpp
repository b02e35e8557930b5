// Through the window, its boxes and a mouse click on its start button: an
// APE, WavPack or TTA source that a tagger gave an ID3v2 tag in front
// converts as the same file without the tag does. Into WAV the samples come
// out exactly; into MP3 the file is the one the untagged source gives, byte
// for byte; each run ends with the success notice.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "common/cmacaudiosimple.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

struct Source {
  const char *name;
  int position;           // in ComIntSet
  const char *extension;  // of the source's file
};

constexpr Source kApe{"Ape", 1, ".ape"}, kWv{"Wv", 6, ".wv"}, kTta{"Tta", 8, ".tta"};
constexpr int kMp3Target = 0, kWavTarget = 14;

// An ID3v2 tag as taggers write it: version 3, or version 4 with a footer.
QByteArray id3v2Tag(char version) {
  const char flags = version == 4 ? 0x10 : 0;
  const QByteArray size("\x00\x00\x02\x00", 4);  // 256 bytes
  QByteArray tag = QByteArray("ID3", 3) + version + '\0' + flags + size;
  tag += QByteArray("TIT2\x00\x00\x00\x06\x00\x00\x00Title", 16) + QByteArray(256 - 16, '\0');
  if (flags) tag += QByteArray("3DI", 3) + version + '\0' + flags + size;
  return tag;
}

// One tone in each format, made once.
class Sources {
 public:
  static const Sources &get() {
    static const Sources made;
    return made;
  }
  QString wav;
  QString path(const Source &s) const { return folder_.path() + q("/tone") + q(s.extension); }

 private:
  Sources() {
    wav = folder_.path() + q("/tone.wav");
    testing_support::ToneSpec spec;
    spec.seconds = 2.0;
    if (!testing_support::makeTone(wav, spec)) return;
    testing_support::run(q("wavpack"), {q("-q"), q("-y"), wav, q("-o"), path(kWv)});
    testing_support::run(testing_support::pluginsDir() + q("/TtaEnc"),
                         {q("-e"), wav, q("-o"), path(kTta)});
    varelune::cMACAudioSimple ape;
    ape.setWavFileName(wav);
    ape.setApeFileName(path(kApe));
    ape.Compress();
  }
  QTemporaryDir folder_;
};

struct Case {
  Source source;
  char tagVersion;
};

void PrintTo(const Case &c, std::ostream *out) {
  *out << c.source.name << " with an ID3v2." << int(c.tagVersion) << " tag";
}

class TaggedSource : public WindowRunFixture<::testing::TestWithParam<Case>> {
 protected:
  // One run of `source` into `target` by a click of the mouse on the start
  // button; the output of that name, moved to `keep`.
  void convert(const Source &kind, const QString &source, int target, const QString &output,
               const QString &keep) {
    varelune::mainwindow::FrmMain window;
    prepareRun(window, kind.position, target, {source});
    // The temporary WAV of a decoded source goes at the end.
    if (target != kWavTarget && !window.ChkDelWav->isChecked())
      QTest::mouseClick(window.ChkDelWav, Qt::LeftButton, {},
                        QPoint(5, window.ChkDelWav->height() / 2));
    ASSERT_EQ(window.ChkDelWav->isChecked(), target != kWavTarget);
    tray.notices.clear();
    QTest::mouseClick(window.CmdWavStart, Qt::LeftButton);
    EXPECT_EQ(tray.messages().count(endNotice()), 1) << shown();
    EXPECT_TRUE(tray.messages().filter(errorWord()).isEmpty()) << shown();
    ASSERT_TRUE(QFile::exists(outFolder() + output)) << shown();
    ASSERT_TRUE(QFile::rename(outFolder() + output, keep));
    QDir out(outFolder());
    EXPECT_EQ(out.entryList(QDir::Files | QDir::Hidden), QStringList()) << "left in the folder";
  }
};

TEST_P(TaggedSource, ConvertsAsTheUntaggedFileDoes) {
  const Case &c = GetParam();
  const QString plain = Sources::get().path(c.source);
  ASSERT_TRUE(QFile::exists(plain)) << "fixture not made";
  const QString tagged = dir.path() + q("/tagged/tone") + q(c.source.extension);
  ASSERT_TRUE(QDir().mkpath(dir.path() + q("/tagged")));
  ASSERT_TRUE(testing_support::writeFile(
      tagged, id3v2Tag(c.tagVersion) + testing_support::readFile(plain)));

  // Into WAV: the tone's own samples.
  convert(c.source, tagged, kWavTarget, q("/tone.Wav"), dir.path() + q("/tagged.wav"));
  EXPECT_TRUE(testing_support::decodeWithFfmpeg(dir.path() + q("/tagged.wav")) ==
              testing_support::decodeWithFfmpeg(Sources::get().wav));

  // Into MP3: what the same file without its tag gives.
  convert(c.source, tagged, kMp3Target, q("/tone.Mp3"), dir.path() + q("/tagged.mp3"));
  convert(c.source, plain, kMp3Target, q("/tone.Mp3"), dir.path() + q("/plain.mp3"));
  const QByteArray mp3 = testing_support::readFile(dir.path() + q("/tagged.mp3"));
  EXPECT_GT(mp3.size(), 10000);
  EXPECT_TRUE(mp3 == testing_support::readFile(dir.path() + q("/plain.mp3")));
}

const Case kCases[] = {
    {kApe, 3}, {kApe, 4}, {kWv, 3}, {kWv, 4}, {kTta, 3}, {kTta, 4},
};

INSTANTIATE_TEST_SUITE_P(Window, TaggedSource, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return std::string(info.param.source.name) + "WithId3v2_" +
                                  std::to_string(int(info.param.tagVersion));
                         });

}  // namespace
