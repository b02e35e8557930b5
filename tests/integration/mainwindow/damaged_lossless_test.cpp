// Through the window, its boxes and a mouse click on its start button: an
// APE, WavPack, TTA or Shorten source whose data fails its own checks gets
// one verdict whatever the target. A WavPack copy cut at its start or with a
// changed byte in its first block's header, an APE file cut by one byte or
// with a header byte that FFmpeg's reader skips, a Shorten file cut short,
// a changed byte in the audio of the others: each is refused into WAV, into MP3 and into a
// target encoded from a WAV file, with a notice that names the file and the
// damaged-data cause, and nothing is left in the output folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/cmacaudiosimple.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

const QString kLeadIn = q("Varelune 2005 在轉換檔案時發生錯誤，可能原始檔案有問題或毀損...");
const QString kDamagedCause = q("原因：來源檔案的資料未通過其本身的檢查，檔案已經毀損。");

struct Format {
  const char *name;
  int position;           // in ComIntSet or ComOutSet
  const char *extension;  // of the source's file, or of the output
};

constexpr Format kApeSource{"Ape", 1, ".ape"}, kWvSource{"Wv", 6, ".wv"},
    kTtaSource{"Tta", 8, ".tta"}, kShnSource{"Shn", 11, ".shn"};
constexpr Format kWav{"Wav", 14, ".Wav"}, kMp3{"Mp3", 0, ".Mp3"}, kWvTarget{"Wv", 6, ".Wv"},
    kApeTarget{"Ape", 1, ".Ape"};

// One whole tone in each format, made once.
class Wholes {
 public:
  static const Wholes &get() {
    static const Wholes made;
    return made;
  }
  QByteArray of(const Format &source) const {
    return testing_support::readFile(folder_.path() + q("/tone") + q(source.extension));
  }

 private:
  Wholes() {
    const QString wav = folder_.path() + q("/tone.wav");
    testing_support::ToneSpec spec;
    spec.seconds = 3.0;
    if (!testing_support::makeTone(wav, spec)) return;
    const auto path = [&](const Format &f) -> QString {
      return folder_.path() + q("/tone") + q(f.extension);
    };
    testing_support::run(q("wavpack"), {q("-q"), q("-y"), wav, q("-o"), path(kWvSource)});
    testing_support::run(testing_support::pluginsDir() + q("/TtaEnc"),
                         {q("-e"), wav, q("-o"), path(kTtaSource)});
    testing_support::run(testing_support::pluginsDir() + q("/Shortn32"), {q("-"), path(kShnSource)},
                         testing_support::readFile(wav));
    varelune::cMACAudioSimple ape;
    ape.setWavFileName(wav);
    ape.setApeFileName(path(kApeSource));
    ape.Compress();
  }
  QTemporaryDir folder_;
};

QByteArray flip(QByteArray bytes, qsizetype at) {
  bytes[at] = char(bytes[at] ^ 0x5A);
  return bytes;
}

// Where a WavPack file's second block begins, by its first block's size.
qsizetype secondBlock(const QByteArray &wv) {
  const auto *b = reinterpret_cast<const std::uint8_t *>(wv.constData());
  return 8 + qsizetype(b[4] | b[5] << 8 | b[6] << 16 | std::uint32_t(b[7]) << 24);
}

struct Damage {
  const char *name;
  Format source;
  std::function<QByteArray(const QByteArray &)> damage;
};

const Damage kDamages[] = {
    {"WvWithoutItsFirstBlock", kWvSource,
     [](const QByteArray &f) -> QByteArray { return f.mid(secondBlock(f)); }},
    {"WvFirstHeaderMagic", kWvSource, [](const QByteArray &f) { return flip(f, 1); }},
    {"WvFirstHeaderSize", kWvSource, [](const QByteArray &f) { return flip(f, 6); }},
    {"WvFirstHeaderVersion", kWvSource, [](const QByteArray &f) { return flip(f, 9); }},
    {"WvFirstHeaderTotal", kWvSource, [](const QByteArray &f) { return flip(f, 13); }},
    {"WvFirstHeaderIndex", kWvSource, [](const QByteArray &f) { return flip(f, 17); }},
    {"WvFirstHeaderSamples", kWvSource, [](const QByteArray &f) { return flip(f, 23); }},
    {"WvFirstHeaderCrc", kWvSource, [](const QByteArray &f) { return flip(f, 29); }},
    {"WvAudioByte", kWvSource, [](const QByteArray &f) { return flip(f, f.size() / 2); }},
    {"ApeCutByOneByte", kApeSource,
     [](const QByteArray &f) -> QByteArray { return f.left(f.size() - 1); }},
    {"ApeFrameDataLength", kApeSource, [](const QByteArray &f) { return flip(f, 24); }},
    {"ApeMd5", kApeSource, [](const QByteArray &f) { return flip(f, 40); }},
    {"ApeSampleRate", kApeSource, [](const QByteArray &f) { return flip(f, 52 + 20); }},
    {"ApeStoredWavHeader", kApeSource,
     [](const QByteArray &f) { return flip(f, 52 + 24 + 8 + 30); }},
    {"ApeAudioByte", kApeSource, [](const QByteArray &f) { return flip(f, f.size() / 2); }},
    {"TtaHeaderByte", kTtaSource, [](const QByteArray &f) { return flip(f, 11); }},
    {"TtaAudioByte", kTtaSource, [](const QByteArray &f) { return flip(f, f.size() / 2); }},
    // Shorten carries no CRC: the samples its stored WAV header states.
    {"ShnCutInItsBlocks", kShnSource,
     [](const QByteArray &f) -> QByteArray { return f.left(f.size() / 2); }},
};

struct Road {
  Damage damage;
  Format target;
};

void PrintTo(const Road &r, std::ostream *out) {
  *out << r.damage.name << " to " << r.target.name;
}

class DamagedLossless : public WindowRunFixture<::testing::TestWithParam<Road>> {};

TEST_P(DamagedLossless, IsRefusedWithItsCauseAndLeavesNothing) {
  const Road &r = GetParam();
  const QByteArray whole = Wholes::get().of(r.damage.source);
  ASSERT_GT(whole.size(), 4096) << "fixture not made";
  const QString source = dir.path() + q("/tone") + q(r.damage.source.extension);
  ASSERT_TRUE(testing_support::writeFile(source, r.damage.damage(whole)));

  varelune::mainwindow::FrmMain window;
  prepareRun(window, r.damage.source.position, r.target.position, {source});
  tray.notices.clear();
  QTest::mouseClick(window.CmdWavStart, Qt::LeftButton);

  EXPECT_EQ(tray.messages().count(endNotice()), 0) << shown();
  const QStringList named = tray.messages().filter(q("檔案：tone") + q(r.damage.source.extension));
  ASSERT_FALSE(named.isEmpty()) << shown();
  EXPECT_TRUE(named.first().startsWith(kLeadIn)) << shown();
  EXPECT_TRUE(named.first().contains(kDamagedCause)) << shown();
  EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

std::vector<Road> allRoads() {
  std::vector<Road> roads;
  for (const Damage &damage : kDamages) {
    // A target encoded from a WAV file: of the APE library, or an outside
    // encoder run on the file.
    const Format &fromWav = damage.source.position == kWvSource.position ? kApeTarget : kWvTarget;
    for (const Format &target : {kWav, kMp3, fromWav}) roads.push_back({damage, target});
  }
  return roads;
}

// A WavPack that lost its first block, and one whose first header has a
// changed byte, into each of the window's fifteen targets.
std::vector<Road> everyTarget() {
  const char *names[] = {"Mp3", "Ape", "Mpc", "Ogg", "Flac", "Aac", "Wv", "Tta",
                         "Ofr", "Wma", "Mp4", "M4a", "Shn",  "Pac", "Wav"};
  std::vector<Road> roads;
  for (const Damage &damage : kDamages) {
    const std::string name = damage.name;
    if (name != "WvWithoutItsFirstBlock" && name != "WvFirstHeaderIndex") continue;
    for (int position = 0; position < 15; ++position)
      roads.push_back({damage, Format{names[position], position, ""}});
  }
  return roads;
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, DamagedLossless, ::testing::ValuesIn(everyTarget()),
                         [](const ::testing::TestParamInfo<Road> &info) {
                           return std::string(info.param.damage.name) + "To" +
                                  info.param.target.name;
                         });

INSTANTIATE_TEST_SUITE_P(Window, DamagedLossless, ::testing::ValuesIn(allRoads()),
                         [](const ::testing::TestParamInfo<Road> &info) {
                           return std::string(info.param.damage.name) + "To" +
                                  info.param.target.name;
                         });

}  // namespace
