/*
 * Tests the bench check helpers against files that SetUp makes. sameSamples should pass only for a
 * file that decodes to the reference samples. decodesWhole should pass only when a file decodes
 * across the expected length. checkedRun should keep a run's result only when its check passes,
 * and should skip the check after a failed run. Each table-driven test treats an empty reason
 * string as a pass.
 */
#include "bench/support/checks.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

using namespace testing_support;

namespace {

// A two-second tone as WAV, FLAC and MP3, a cut copy of each compressed
// one, another tone, and a file that is no audio.
class BenchChecks : public ::testing::Test {
 protected:
  // Each cut file holds the first half of its source's bytes, so it begins like the whole file but
  // stops partway. text.flac has a FLAC name over 4096 'x' bytes.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(makeTone(path("tone.wav")));
    ASSERT_TRUE(makeTone(path("tone.flac")));
    ASSERT_TRUE(makeTone(path("tone.mp3"), {}, {QStringLiteral("-b:a"), QStringLiteral("128k")}));
    ToneSpec other;
    other.frequency = 660;
    ASSERT_TRUE(makeTone(path("other.flac"), other));
    for (const char *extension : {"flac", "mp3"}) {
      const QByteArray whole = readFile(path(QStringLiteral("tone.") + QLatin1String(extension)));
      ASSERT_TRUE(writeFile(path(QStringLiteral("cut.") + QLatin1String(extension)),
                            whole.left(whole.size() / 2)));
    }
    ASSERT_TRUE(writeFile(path("text.flac"), QByteArray(4096, 'x')));
    // The reference samples come from the WAV. If the decode gave no bytes, every row would be
    // compared against nothing, so the test stops here.
    material = bench::samplesOf(decodeWithFfmpeg(path("tone.wav")));
    ASSERT_GT(material.bytes, 0);
  }

  QString path(const QString &name) const { return dir.filePath(name); }
  QString path(const char *name) const { return path(QString::fromUtf8(name)); }

  QTemporaryDir dir;
  bench::Samples material;
};

TEST_F(BenchChecks, OnlyTheWholeSamplesAreTheSameSamples) {
  const struct {
    const char *name;
    bool passes;
  } rows[] = {
      {"tone.wav", true},   {"tone.flac", true},     {"cut.flac", false}, {"other.flac", false},
      {"text.flac", false}, {"missing.flac", false}, {"tone.mp3", false},  // lossy: not the same
                                                                           // samples
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const QString why = bench::sameSamples(path(row.name), material);
    EXPECT_EQ(why.isEmpty(), row.passes) << why.toStdString();
  }
}

TEST_F(BenchChecks, ALossyFileDecodesWholeOnlyToItsLength) {
  const struct {
    const char *name;
    double seconds;
    bool passes;
  } rows[] = {
      {"tone.mp3", 2.0, true},  {"tone.flac", 2.0, true}, {"cut.mp3", 2.0, false},
      {"tone.mp3", 3.0, false}, {"tone.mp3", 1.0, false}, {"text.flac", 2.0, false},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    // The same tone.mp3 passes at 2.0 seconds and fails at both 1.0 and 3.0, so a length that is
    // off in either direction is rejected.
    const QString why = bench::decodesWhole(path(row.name), row.seconds, 0.1);
    EXPECT_EQ(why.isEmpty(), row.passes) << why.toStdString();
  }
}

TEST_F(BenchChecks, ARunCountsOnlyWhenItsOutputPasses) {
  int checks = 0;
  // Builds a check that counts its calls and returns the given reason. The counter is captured by
  // reference so the test can read it; the reason is captured by value.
  auto check = [&](QString why) {
    return [&checks, why] {
      ++checks;
      return why;
    };
  };
  EXPECT_EQ(bench::checkedRun(
                "passes", [] { return 1.5; }, check({})),
            1.5);
  // The run gave 1.5, but its check named a reason, so checkedRun returns -1 instead of the time.
  EXPECT_EQ(bench::checkedRun(
                "cut", [] { return 1.5; }, check(QStringLiteral("cut short"))),
            -1);
  // Both runs that succeeded were checked, whether or not their check then passed.
  EXPECT_EQ(checks, 2);
  // A run that failed is not looked at.
  EXPECT_LT(bench::checkedRun(
                "failed", [] { return -1.0; }, check({})),
            0);
  // Still 2: the run that returned -1.0 never reached its check.
  EXPECT_EQ(checks, 2);
}

}  // namespace
