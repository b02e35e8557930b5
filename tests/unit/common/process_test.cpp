/*
 * Tests RunAndWait with CommandLine against a recorder program from the test support. A program
 * name given relative to the program folder runs from under it. Every quoted piece arrives as
 * exactly one argument, with nothing interpreted by a shell. A missing program returns a failure
 * that names it without starting, and the recorder's exit code comes back in the status.
 * RunAndWaitTest adds clearing the program folder to the shared fixture's teardown.
 */
#include "common/process.h"
#include "platform/shell/programfolder.h"
#include "tests/support/paths.h"
#include "tests/support/recorderfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varelune;
using namespace testing_support;

namespace {

class RunAndWaitTest : public RecorderTest {
 protected:
  void TearDown() override {
    RecorderTest::TearDown();
    // Clears the folder so that a later test does not resolve relative names inside this test's
    // temporary directory.
    setProgramFolder(QString());
  }
};

TEST_F(RunAndWaitTest, EveryPieceArrivesAsOneArgumentAndNothingElseRuns) {
  // A program folder and a program name with blanks, as a user may have.
  const QString folder = dir.filePath(QStringLiteral("my programs"));
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Plugins")));
  const QString program = folder + QStringLiteral("/Plugins/arg recorder");
  ASSERT_TRUE(QFile::copy(testBinary(QStringLiteral("argrecorder")), program));
  setProgramFolder(folder);

  const QString marker = dir.filePath(QStringLiteral("marker"));
  // Each shell form here would create marker if a shell ran the line; the empty piece must still
  // arrive as an empty argument.
  const QStringList pieces = {
      dir.filePath(QStringLiteral("my music/a song.wav")),
      QStringLiteral("say \"hi\".wav"),
      QStringLiteral("$(touch ") + marker + QLatin1Char(')'),
      QStringLiteral("`touch ") + marker + QLatin1Char('`'),
      QStringLiteral("a; touch ") + marker,
      QStringLiteral("a && touch ") + marker + QStringLiteral(" | cat > ") + marker,
      QStringLiteral("-o"),
      QStringLiteral("--output=x"),
      QStringLiteral("-"),
      QStringLiteral("*.wav"),
      QStringLiteral("C:\\Music\\a.wav"),
      QStringLiteral("line\nbreak"),
      QStringLiteral("中文 路徑.wav"),
      QString(),
  };
  CommandLine line(QStringLiteral("Plugins/arg recorder"));
  for (const QString &piece : pieces) line.quoted(piece);
  const ExitStatus status = RunAndWait(line);
  ASSERT_TRUE(status.succeeded()) << status.message;

  const QList<QStringList> runs = readRecordedRuns(record);
  ASSERT_EQ(runs.size(), 1);
  // The recorded run lists the full program path first, then the pieces unchanged and in order.
  EXPECT_EQ(runs[0], QStringList{program} + pieces);
  EXPECT_FALSE(QFile::exists(marker));
  EXPECT_TRUE(line.display().startsWith(QStringLiteral("Plugins/arg recorder \"")));
}

TEST_F(RunAndWaitTest, AMissingProgramReturnsAtOnceWithAFailure) {
  setProgramFolder(dir.path());
  const ExitStatus status =
      RunAndWait(CommandLine(QStringLiteral("Plugins/wvunpack")).word(QStringLiteral("-y")));
  EXPECT_FALSE(status.started());
  EXPECT_FALSE(status.succeeded());
  EXPECT_NE(status.message.find("Plugins/wvunpack"), std::string::npos) << status.message;
}

TEST_F(RunAndWaitTest, TheExitStatusComesBack) {
  // kArgRecorderExit tells the recorder which code to exit with; 3 counts as a failure.
  qputenv(kArgRecorderExit, "3");
  const ExitStatus status = RunAndWait(CommandLine(testBinary(QStringLiteral("argrecorder"))));
  EXPECT_EQ(status.kind, ExitStatus::Kind::Exited);
  EXPECT_EQ(status.code, 3);
  EXPECT_FALSE(status.succeeded());
}

}  // namespace
