// An encode that fails for real (the disk is full) over an older output of the same name, through
// the window and the real encoders: the older file stays exactly as it was and the failed encode
// leaves nothing of its own.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <ostream>

#include "common/tray.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/fixtures.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

namespace {

const QString kEndNotice = endNotice();
const QString kErrorWord = errorWord();

struct FailCase {
  const char *name;
  int sourcePosition;  // the source box
  const char *source;  // file name of the source
  int target;          // the target box
  const char *output;  // the name the run gives its output
};

void PrintTo(const FailCase &c, std::ostream *out) {
  *out << c.name;
}

class FailedEncode : public WindowRunFixture<::testing::TestWithParam<FailCase>> {
 protected:
  void convert(const FailCase &c, const QString &source) {
    EXPECT_TRUE(runOne(c.sourcePosition, c.target, source));
  }
};

TEST_P(FailedEncode, TheOlderOutputStaysAsItWas) {
  const FailCase &c = GetParam();
  const QString source = dir.path() + QLatin1Char('/') + QLatin1String(c.source);
  const QString output = outFolder() + QLatin1Char('/') + QLatin1String(c.output);

  // The older output: a whole run of a one-second source of the same name.
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, 16, 1.0, 440.0}));
  convert(c, source);
  ASSERT_EQ(tray.messages().count(kEndNotice), 1)
      << tray.messages().join(QLatin1Char('\n')).toStdString();
  const QByteArray older = testing_support::readFile(output);
  ASSERT_FALSE(older.isEmpty());
  ASSERT_FALSE(testing_support::decodeWithFfmpeg(output).isEmpty());

  // Now a source thirty times as long, whose output does not fit.
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, 16, 30.0, 440.0}));
  {
    const testing_support::FileSizeLimit limit(static_cast<rlim_t>(older.size()) * 3 + 8192);
    ASSERT_TRUE(limit.set());
    convert(c, source);
  }

  EXPECT_EQ(tray.messages().count(kEndNotice), 0)
      << tray.messages().join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(tray.messages().filter(kErrorWord).isEmpty())
      << tray.messages().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(testing_support::readFile(output), older);
  // Nothing of the failed encode: no partial file, no temporary one.
  EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QLatin1String(c.output)});
}

// Source positions: 0 WAV, 4 FLAC. Targets: 3 OGG, 4 FLAC, 9 WMA, 14 WAV.
const FailCase kCases[] = {
    {"Ogg", 0, "song.wav", 3, "song.Ogg"},
    {"Flac", 0, "song.wav", 4, "song.Flac"},
    {"Wma", 0, "song.wav", 9, "song.Wma"},
    {"Wav", 4, "song.flac", 14, "song.Wav"},
};

INSTANTIATE_TEST_SUITE_P(Targets, FailedEncode, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
