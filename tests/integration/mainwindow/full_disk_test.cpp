// Every target, and every outside decoder into WAV, on a disk too small for
// the output, through the window's own controls and the real encoders: a
// real small file system (a tmpfs, where the test can mount one) and the
// file-size limit. An older file of the output's name stays byte for byte,
// the window gives its failure notice and no end notice, and nothing of the
// failed item is left: whatever the real encoder's exit status says.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <optional>
#include <ostream>
#include <tuple>

#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"
#include "tests/support/smalldisk.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

namespace {

// Before any thread starts: the small disks are mounted where only this
// program and what it runs see them.
[[maybe_unused]] const bool kOwnMounts = testing_support::enterPrivateMounts();

const QString kEndNotice = endNotice();
const QString kErrorWord = errorWord();

constexpr qint64 kDiskBytes = 1536 * 1024;
// Noise: no output of it fits in the bytes above.
constexpr double kLongSeconds = 150.0;

struct Target {
  const char *name;
  int sourcePosition;  // 0 WAV, 4 FLAC, 6 WV, 8 TTA, 11 SHN
  const char *source;
  int target;
  const char *output;
};

const Target kTargets[] = {
    {"Mp3", 0, "song.wav", 0, "song.Mp3"},         {"Ape", 0, "song.wav", 1, "song.Ape"},
    {"Mpc", 0, "song.wav", 2, "song.Mpc"},         {"Ogg", 0, "song.wav", 3, "song.Ogg"},
    {"Flac", 0, "song.wav", 4, "song.Flac"},       {"Aac", 0, "song.wav", 5, "song.Aac"},
    {"Wv", 0, "song.wav", 6, "song.Wv"},           {"Tta", 0, "song.wav", 7, "song.Tta"},
    {"Wma", 0, "song.wav", 9, "song.Wma"},         {"Mp4", 0, "song.wav", 10, "song.Mp4"},
    {"M4a", 0, "song.wav", 11, "song.M4a"},        {"Shn", 0, "song.wav", 12, "song.Shn"},
    {"FlacToWav", 4, "song.flac", 14, "song.Wav"}, {"WvToWav", 6, "song.wv", 14, "song.Wav"},
    {"TtaToWav", 8, "song.tta", 14, "song.Wav"},   {"ShnToWav", 11, "song.shn", 14, "song.Wav"},
};

void PrintTo(const Target &t, std::ostream *out) {
  *out << t.name;
}

enum class Full { SmallDisk, SizeLimit };

using Case = std::tuple<Target, Full, bool>;

// A source of `seconds` at `path`, its format by the extension: a tone, or
// noise, different in each channel, that no encoder makes small.
bool makeSource(const QString &path, double seconds, bool noise) {
  const QString wav = path + QStringLiteral(".in.wav");
  const QString length = QString::number(seconds);
  QStringList made = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
  if (noise) {
    for (const char *seed : {"7", "8"})
      made << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
           << QStringLiteral("anoisesrc=d=") + length +
                  QStringLiteral(":c=white:a=0.3:r=44100:s=") + QLatin1String(seed);
    made << QStringLiteral("-filter_complex") << QStringLiteral("amerge=inputs=2");
  } else {
    made << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("sine=f=440:r=44100:d=") + length << QStringLiteral("-ac")
         << QStringLiteral("2");
  }
  made << QStringLiteral("-map_metadata") << QStringLiteral("-1") << QStringLiteral("-c:a")
       << QStringLiteral("pcm_s16le") << wav;
  if (testing_support::run(QStringLiteral("ffmpeg"), made, {}, 120000).exitCode != 0) return false;
  QFile::remove(path);
  bool ok = false;
  if (path.endsWith(QLatin1String(".wav"))) {
    ok = QFile::rename(wav, path);
  } else if (path.endsWith(QLatin1String(".shn"))) {
    ok = testing_support::run(testing_support::pluginsDir() + QStringLiteral("/Shortn32"),
                              {QStringLiteral("-"), path}, testing_support::readFile(wav), 120000)
             .exitCode == 0;
  } else {
    ok = testing_support::run(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                               QStringLiteral("-i"), wav, path},
                              {}, 120000)
             .exitCode == 0;
  }
  QFile::remove(wav);
  return ok;
}

QStringList namesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class FullDisk : public WindowRunFixture<::testing::TestWithParam<Case>> {
 protected:
  void convert(const Target &t, const QString &source) {
    EXPECT_TRUE(runOne(t.sourcePosition, t.target, source));
  }
};

TEST_P(FullDisk, TheOlderFileStaysWithTheFailureNoticeAndNothingElse) {
  const auto &[t, full, olderThere] = GetParam();
  std::optional<testing_support::SmallDisk> disk;
  if (full == Full::SmallDisk) {
    disk.emplace(outFolder(), kDiskBytes);
    if (!disk->mounted()) GTEST_SKIP() << disk->why().toStdString();
  } else {
    ASSERT_TRUE(QDir().mkpath(outFolder()));
  }
  const QString source = dir.path() + QLatin1Char('/') + QLatin1String(t.source);
  const QString output = outFolder() + QLatin1Char('/') + QLatin1String(t.output);

  QByteArray older;
  if (olderThere) {
    // The older output: a whole run of a one-second source of the same name,
    // on the same disk.
    ASSERT_TRUE(makeSource(source, 1.0, false));
    convert(t, source);
    ASSERT_EQ(tray.messages().count(kEndNotice), 1) << shown();
    older = testing_support::readFile(output);
    ASSERT_FALSE(older.isEmpty());
  }
  ASSERT_TRUE(makeSource(source, kLongSeconds, true));

  if (full == Full::SizeLimit) {
    const testing_support::FileSizeLimit limit(kDiskBytes);
    ASSERT_TRUE(limit.set());
    convert(t, source);
  } else {
    convert(t, source);
  }

  EXPECT_EQ(tray.messages().count(kEndNotice), 0) << shown();
  EXPECT_FALSE(tray.messages().filter(kErrorWord).isEmpty()) << shown();
  if (olderThere) {
    EXPECT_EQ(testing_support::readFile(output), older) << "the older file was replaced";
    EXPECT_EQ(namesIn(outFolder()), QStringList{QLatin1String(t.output)});
  } else {
    EXPECT_EQ(namesIn(outFolder()), QStringList()) << "a cut file was kept";
  }
}

std::string caseName(const ::testing::TestParamInfo<Case> &info) {
  const auto &[t, full, olderThere] = info.param;
  return std::string(t.name) + (full == Full::SmallDisk ? "_SmallDisk" : "_SizeLimit") +
         (olderThere ? "_OverOlder" : "_NoOlder");
}

INSTANTIATE_TEST_SUITE_P(Window, FullDisk,
                         ::testing::Combine(::testing::ValuesIn(kTargets),
                                            ::testing::Values(Full::SmallDisk, Full::SizeLimit),
                                            ::testing::Bool()),
                         caseName);

}  // namespace
