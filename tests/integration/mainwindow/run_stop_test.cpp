// A stop in the middle of a run, through the window and the real drivers.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>

#include "controls/xp_progressbar.h"
#include "mainwindow/frmmain.h"
#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"
#include "tests/support/processes.h"
#include "tests/support/wmarates.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

using varelune::mainwindow::FrmMain;

namespace {

const QString kEndNotice = endNotice();

class RunStop : public WindowRunFixture<::testing::Test> {};

// A batch of three stopped in its second file: the first stays whole, the
// second leaves nothing, the third never starts; the run says it was
// stopped and made one file, never that it succeeded.
struct BatchStop {
  const char *name;
  int target;
  const char *extension;
  bool accessible;  // the press action, as a screen reader gives it
};

const BatchStop kBatchStops[] = {
    {"PipedMp3", 0, ".Mp3", false},
    {"Wma", 9, ".Wma", false},
    {"Ape", 1, ".Ape", false},
    {"PipedOggByAccessibility", 3, ".Ogg", true},
    {"ApeByAccessibility", 1, ".Ape", true},
};

void PrintTo(const BatchStop &c, std::ostream *out) {
  *out << c.name;
}

class StoppedBatch : public WindowRunFixture<::testing::TestWithParam<BatchStop>> {};

TEST_P(StoppedBatch, KeepsTheFinishedFileOnlyAndSaysSo) {
  const BatchStop &c = GetParam();
  const QString first = dir.path() + QStringLiteral("/first.wav");
  const QString second = dir.path() + QStringLiteral("/second.wav");
  const QString third = dir.path() + QStringLiteral("/third.wav");
  ASSERT_TRUE(testing_support::makeTone(first, {44100, 2, 16, 1.0, 440.0}));
  ASSERT_TRUE(testing_support::makeTone(second, {44100, 2, 16, 40.0, 440.0}));
  ASSERT_TRUE(testing_support::makeTone(third, {44100, 2, 16, 1.0, 440.0}));
  const QString firstOutput = outFolder() + QStringLiteral("/first") + QLatin1String(c.extension);
  FrmMain window;
  prepareRun(window, 0, c.target, {first, second, third});
  bool pressed = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The first file is whole under its name and the second under way.
    if (pressed || !window.CmdWavStop->isEnabled() || !QFileInfo::exists(firstOutput) ||
        window.EncProg->value() < 10)
      return;
    pressed = true;
    if (c.accessible) {
      QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.CmdWavStop);
      accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    } else {
      window.CmdWavStop->click();
    }
  });
  poll.start(1);
  tray.notices.clear();
  window.CmdWavStart->click();
  poll.stop();
  ASSERT_TRUE(pressed) << shown();
  EXPECT_TRUE(window.Cancelled);
  // Unlocked, stop button off, exactly one end notice: the stop's.
  EXPECT_TRUE(window.ComIntSet->isEnabled());
  EXPECT_TRUE(window.CmdWavStart->isEnabled());
  EXPECT_FALSE(window.CmdWavStop->isEnabled());
  EXPECT_EQ(tray.messages().count(kEndNotice), 0) << shown();
  EXPECT_EQ(tray.messages().count(FrmMain::stoppedNotice(1)), 1) << shown();
  EXPECT_EQ(tray.messages().filter(errorWord()), QStringList()) << shown();
  EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QFileInfo(firstOutput).fileName()});
  const double seconds =
      static_cast<double>(testing_support::decodeWithFfmpeg(firstOutput).size()) /
      (44100.0 * 2 * 2);
  EXPECT_NEAR(seconds, 1.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Targets, StoppedBatch, ::testing::ValuesIn(kBatchStops),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RunStop, EmptyListOnlyGivesItsNotice) {
  FrmMain window;
  window.CmdWavStart->setEnabled(true);
  window.CmdWavStart->click();
  EXPECT_EQ(tray.messages(), QStringList{QString::fromUtf8("很抱歉，清單並沒有音樂可供轉換！")});
  EXPECT_TRUE(window.ComIntSet->isEnabled());
}

TEST_F(RunStop, CompletedRunEndsWithOneSuccessNotice) {
  const QString shortSource = dir.path() + QStringLiteral("/short.wav");
  ASSERT_TRUE(testing_support::makeTone(shortSource, {44100, 2, 16, 1.0, 440.0}));
  FrmMain window;
  window.selectEntry(window.ComIntSet, 0);
  window.selectEntry(window.ComOutSet, 3);  // OGG
  window.FilePath->setText(dir.path() + QStringLiteral("/done"));
  window.AddSingleFile(shortSource);
  window.CmdWavStart->click();
  EXPECT_EQ(tray.messages().count(kEndNotice), 1);
  EXPECT_EQ(QDir(dir.path() + QStringLiteral("/done")).entryList({QStringLiteral("*.Ogg")}).size(),
            1);
  EXPECT_FALSE(window.CmdWavStop->isEnabled());
}

TEST_F(RunStop, AFileNotNamedAsItsSourceGetsTheTargetsExtension) {
  // A WAV file listed while the source box says MP3: its output is OGG data
  // and must be named so, never "song.wav".
  const QString listed = dir.path() + QStringLiteral("/song.wav");
  ASSERT_TRUE(testing_support::makeTone(listed, {44100, 2, 16, 1.0, 440.0}));
  FrmMain window;
  window.selectEntry(window.ComIntSet, 7);  // MP3
  window.selectEntry(window.ComOutSet, 3);  // OGG
  window.FilePath->setText(dir.path() + QStringLiteral("/named"));
  window.AddSingleFile(listed);
  window.CmdWavStart->click();
  const QString folder = dir.path() + QStringLiteral("/named");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("song.wav.Ogg")});
  EXPECT_EQ(testing_support::probeStream(folder + QStringLiteral("/song.wav.Ogg")).codec,
            QStringLiteral("vorbis"));
  EXPECT_EQ(tray.messages().count(kEndNotice), 1);
}

// The WMA rates the encoder here cannot take (8 and 16 kbit) end with a
// notice that names the rate, not the source; the lowest it takes encodes.
TEST_F(RunStop, WmaRatesTheEncoderCannotTakeNameTheCause) {
  const QString shortSource = dir.path() + QStringLiteral("/short.wav");
  ASSERT_TRUE(testing_support::makeTone(shortSource, {44100, 2, 16, 1.0, 440.0}));
  const QString readNotice =
      QString::fromUtf8("Varelune 2005 無法讀取來源檔案，請確定清單中是否有載入檔案...");
  for (const auto &row : testing_support::kWmaRateRows) {
    SCOPED_TRACE(row.position);
    FrmMain window;
    window.selectEntry(window.ComIntSet, 0);
    window.selectEntry(window.ComOutSet, 9);  // WMA
    window.selectEntry(window.ComWav3, row.position);
    const QString folder = dir.path() + QStringLiteral("/wma%1").arg(row.position);
    window.FilePath->setText(folder);
    window.AddSingleFile(shortSource);
    tray.notices.clear();
    window.CmdWavStart->click();
    const QStringList made = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(tray.messages().contains(readNotice));
    if (row.notice) {
      EXPECT_TRUE(tray.messages().contains(QString::fromUtf8(row.notice))) << shown();
      EXPECT_EQ(tray.messages().count(kEndNotice), 0);
      EXPECT_EQ(made, QStringList());
    } else {
      EXPECT_EQ(tray.messages().count(kEndNotice), 1);
      ASSERT_EQ(made, QStringList{QStringLiteral("short.Wma")});
      EXPECT_EQ(testing_support::probeStream(folder + QStringLiteral("/short.Wma")).codec,
                QStringLiteral("wmav2"));
    }
    EXPECT_TRUE(window.CmdWavStart->isEnabled());
  }
}

// ---- A stop while an outside decoder makes the temporary WAV ---------------

struct DecoderCase {
  const char *name;
  int sourcePosition;  // 6 WV, 8 TTA
  const char *extension;
  int target;  // 14 WAV: the decoded file is the output itself
};

const DecoderCase kDecoderCases[] = {
    {"WvToWav", 6, "wv", 14},
    {"WvToMp3", 6, "wv", 0},
    {"TtaToWav", 8, "tta", 14},
    {"TtaToFlac", 8, "tta", 4},
};

void PrintTo(const DecoderCase &c, std::ostream *out) {
  *out << c.name;
}

class OutsideDecoderStop : public WindowRunFixture<::testing::TestWithParam<DecoderCase>> {};

// The window is served while the decoder works: it shows the run, and a stop
// ends the decoder at once. Nothing of the batch is kept (not the cut WAV,
// not a later file), and the stop's end notice is the only one.
TEST_P(OutsideDecoderStop, StopEndsTheDecoderAndKeepsNothing) {
  const DecoderCase &c = GetParam();
  const QString extension = QLatin1Char('.') + QLatin1String(c.extension);
  // Long enough that its decoder still works at the window's first pump.
  const QString first = dir.path() + QStringLiteral("/first") + extension;
  const QString second = dir.path() + QStringLiteral("/second") + extension;
  ASSERT_TRUE(testing_support::makeTone(first, {44100, 2, 16, 300.0, 440.0}));
  ASSERT_TRUE(testing_support::makeTone(second, {44100, 2, 16, 2.0, 440.0}));
  const qint64 firstSize = QFileInfo(first).size();

  FrmMain window;
  prepareRun(window, c.sourcePosition, c.target, {first, second});
  bool pressed = false;
  bool startOffered = true;
  bool sourceBoxOffered = true;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (pressed || !window.CmdWavStop->isEnabled()) return;
    if (testing_support::processesNaming(first).isEmpty()) return;
    pressed = true;
    startOffered = window.CmdWavStart->isEnabled();
    sourceBoxOffered = window.ComIntSet->isEnabled();
    window.CmdWavStop->click();
  });
  poll.start(1);
  tray.notices.clear();
  window.CmdWavStart->click();
  poll.stop();

  ASSERT_TRUE(pressed) << "no stop button while the decoder ran; " << shown();
  EXPECT_FALSE(startOffered);
  EXPECT_FALSE(sourceBoxOffered);
  // The decoder we started has been waited for; what it started goes with it.
  EXPECT_EQ(testing_support::processesNaming(first, ::getpid()), QList<qint64>());
  QDeadlineTimer gone(60000);
  while (!testing_support::processesNaming(dir.path()).isEmpty() && !gone.hasExpired())
    QThread::msleep(20);
  EXPECT_EQ(testing_support::processesNaming(dir.path()), QList<qint64>());

  EXPECT_TRUE(window.Cancelled);
  EXPECT_TRUE(window.CmdWavStart->isEnabled());
  EXPECT_FALSE(window.CmdWavStop->isEnabled());
  EXPECT_EQ(tray.messages().count(kEndNotice), 0) << shown();
  EXPECT_EQ(tray.messages().count(FrmMain::stoppedNotice(0)), 1) << shown();
  EXPECT_EQ(tray.messages().filter(errorWord()), QStringList()) << shown();
  EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
  EXPECT_EQ(QFileInfo(first).size(), firstSize);
  EXPECT_TRUE(QFileInfo::exists(second));
}

INSTANTIATE_TEST_SUITE_P(Decoders, OutsideDecoderStop, ::testing::ValuesIn(kDecoderCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
