// Closing the window while a run works, through the window and the real
// drivers: the run ends as the stop command ends it, every encoder has
// ended and the cut file is gone, and only then does the program end.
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

class CloseDuringRun : public EndingRunFixture<::testing::Test> {};

// Closed mid-file, the run ends as a stop ends it: the file being made is
// cut, so nothing of it is left (hidden files included), and the program
// ends after the run, having said that the run was stopped.
struct ClosedRoad {
  const char *name;
  int sourcePosition;
  const char *source;
  int target;
};

const ClosedRoad kClosedRoads[] = {{"FlacToWav", 4, "/long.flac", 14},
                                   {"WavToMp3", 0, "/long.wav", 0}};

class CloseMidFile : public EndingRunFixture<::testing::TestWithParam<ClosedRoad>> {};

TEST_P(CloseMidFile, TheCutFileIsNotKept) {
  const ClosedRoad &road = GetParam();
  const QString source = dir.path() + QLatin1String(road.source);
  ASSERT_TRUE(testing_support::makeTone(source, {44100, 2, 16, 60.0, 440.0}));
  FrmMain window;
  prepareRun(window, road.sourcePosition, road.target, {source});
  bool closed = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!closed && window.EncProg->value() >= 10) {
      closed = true;
      window.close();
    }
  });
  poll.start(1);
  tray.notices.clear();
  bool ended = false;
  try {
    window.CmdWavStart_Click();
  } catch (const varelune::ProgramTerminated &) {
    ended = true;
  }
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ended);
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
  EXPECT_EQ(tray.messages().count(endNotice()), 0) << shown();
  EXPECT_EQ(tray.messages().count(FrmMain::stoppedNotice(0)), 1) << shown();
}

INSTANTIATE_TEST_SUITE_P(Roads, CloseMidFile, ::testing::ValuesIn(kClosedRoads),
                         [](const auto &info) { return std::string(info.param.name); });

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
