// Closing the window while a run works, through the window and the real
// drivers: the run ends as the stop command ends it, every output is closed,
// and only then does the program end.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include "controls/xp_progressbar.h"
#include "mainwindow/frmmain.h"
#include "platform/shell/terminate.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

using varelune::mainwindow::FrmMain;

namespace {

std::uint32_t le32(const QByteArray &bytes, int at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes.at(at + i));
  return v;
}

class CloseDuringRun : public EndingRunFixture<::testing::Test> {
 protected:
  // Runs source -> target and closes the window (answering yes) once the
  // file is under way; true when the program ended after the run.
  bool runAndClose(int sourcePosition, const QString &source, int target) {
    FrmMain window;
    window.show();
    window.selectEntry(window.ComIntSet, sourcePosition);
    window.selectEntry(window.ComOutSet, target);
    window.FilePath->setText(outFolder());
    window.AddSingleFile(source);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!closed && window.EncProg->value() >= 10) {
        closed = true;
        window.close();
      }
    });
    poll.start(1);
    try {
      window.CmdWavStart_Click();
    } catch (const varelune::ProgramTerminated &) {
      return closed;
    }
    return false;
  }

  bool closed = false;
};

TEST_F(CloseDuringRun, ADecodedWavGetsItsTrueSizes) {
  const QString source = dir.path() + QStringLiteral("/long.flac");
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, 16, 300.0, 440.0}));
  ASSERT_TRUE(runAndClose(4, source, 14));  // FLAC to WAV
  ASSERT_EQ(boxes.shown.size(), 1u);
  const QByteArray wav = testing_support::readFile(outFolder() + QStringLiteral("/long.Wav"));
  ASSERT_GT(wav.size(), 44);
  EXPECT_EQ(le32(wav, 4), static_cast<std::uint32_t>(wav.size() - 8));
  EXPECT_EQ(le32(wav, 40), static_cast<std::uint32_t>(wav.size() - 44));
  const double seconds = static_cast<double>(wav.size() - 44) / (44100.0 * 4);
  EXPECT_GT(seconds, 0.5);
  EXPECT_LT(seconds, 299.0);
}

TEST_F(CloseDuringRun, APipedEncodeIsClosedByItsProgram) {
  const QString source = dir.path() + QStringLiteral("/long.wav");
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, 16, 60.0, 440.0}));
  ASSERT_TRUE(runAndClose(0, source, 0));  // WAV to MP3
  const QString out = outFolder() + QStringLiteral("/long.Mp3");
  const double seconds = testing_support::probeDuration(out);
  EXPECT_GT(seconds, 0.5);
  EXPECT_LT(seconds, 59.0);
  EXPECT_FALSE(testing_support::decodeWithFfmpeg(out).isEmpty());
}

// A start clicked while a stopped run is still to delete its temporary WAV
// files (the stop has enabled the button again), then a quit: the program
// ends only after the run, once every temporary file is gone.
TEST_F(CloseDuringRun, AQuitAfterANestedStartWaitsForTheDeletions) {
  FrmMain window;
  window.show();
  window.selectEntry(window.ComIntSet, 6);  // WV: decoded by wvunpack first
  window.selectEntry(window.ComOutSet, 0);  // MP3 from the WAV files
  window.ChkDelWav->setChecked(true);
  const QString out = outFolder();
  window.FilePath->setText(out);
  QDir().mkpath(dir.path() + QStringLiteral("/src"));
  for (const char *name : {"a", "b", "c", "d"}) {
    const QString wav =
        dir.path() + QStringLiteral("/src/") + QLatin1String(name) + QStringLiteral(".wav");
    ASSERT_TRUE(testing_support::makeTone(wav, {44100, 2, 16, 20.0, 440.0}));
    const QString wv =
        dir.path() + QStringLiteral("/src/") + QLatin1String(name) + QStringLiteral(".wv");
    ASSERT_EQ(testing_support::run(testing_support::pluginsDir() + QStringLiteral("/wavpack"),
                                   {QStringLiteral("-h"), QStringLiteral("-y"), wav, wv})
                  .exitCode,
              0);
    QFile::remove(wav);
    window.AddSingleFile(wv);
  }
  ASSERT_EQ(window.rowCount(), 4);

  // What the output folder holds besides MP3 files when the program ends.
  QStringList leftAtEnd{QStringLiteral("(not ended)")};
  varelune::setTerminateHandler([&](int exitCode) {
    leftAtEnd = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    leftAtEnd = leftAtEnd.filter(QRegularExpression(QStringLiteral("^(?!.*\\.Mp3$)")));
    throw varelune::ProgramTerminated{exitCode};
  });
  boxes.answer = varelune::MessageAnswer::Yes;
  bool stopped = false;
  bool quit = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (stopped || !window.CmdWavStop->isEnabled() || window.EncProg->value() < 10) return;
    // All in one pump step of the first file: the driver has its deletions
    // still to do when the quit comes.
    stopped = true;
    window.CmdWavStop->click();
    if (!window.CmdWavStart->isEnabled()) return;
    window.CmdWavStart->click();
    quit = true;
    window.CmdCodeQuit->click();
  });
  poll.start(1);
  bool ended = false;
  try {
    window.CmdWavStart->click();
  } catch (const varelune::ProgramTerminated &) {
    ended = true;
  }
  poll.stop();
  ASSERT_TRUE(stopped);
  ASSERT_TRUE(quit);
  EXPECT_TRUE(ended);
  EXPECT_EQ(leftAtEnd, QStringList()) << leftAtEnd.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
