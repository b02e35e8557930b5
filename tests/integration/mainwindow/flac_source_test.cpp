// FLAC sources through the window, its real encoders and its own buttons:
// a FLAC with a tag or padding after its audio converts exactly with the
// success notice, at every depth; one whose frames are not all of the
// format it states is refused with that cause and leaves nothing; and a
// flac program that stops writing while a 32-bit FLAC converts leaves the
// window answering, its stop ending the program and keeping nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>

#include "tests/integration/mainwindow/windowrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/flacfixtures.h"

namespace flac = testing_support::flac;
using testing_support::readFile;
using testing_support::writeFile;
using varelune::mainwindow::FrmMain;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

constexpr int kFlacSource = 4;
struct Target {
  const char *name;
  int position;  // in ComOutSet
  const char *extension;
};
constexpr Target kWav{"Wav", 14, ".Wav"}, kMp3{"Mp3", 0, ".Mp3"}, kFlacTarget{"Flac", 4, ".Flac"};

class FlacThroughTheWindow : public WindowRunFixture<::testing::Test> {
 protected:
  // The tone's FLAC, edited, under `name` in the test's folder.
  QString source(int bits, const QString &name, const std::function<void(QByteArray &)> &edit) {
    EXPECT_TRUE(flac::Tones::get().made(bits)) << "fixture not made";
    QByteArray bytes = readFile(flac::Tones::get().flac(bits));
    if (edit) edit(bytes);
    const QString path = dir.path() + QLatin1Char('/') + name;
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }

  // One run through the window's own boxes and its start button, clicked.
  void runByMouse(FrmMain &window, const Target &target, const QString &file) {
    prepareRun(window, kFlacSource, target.position, {file});
    tray.notices.clear();
    QTest::mouseClick(window.CmdWavStart, Qt::LeftButton);
  }

  QStringList madeFiles() const {
    return QDir(outFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  void clearOutput() const {
    for (const QString &name : madeFiles()) QFile::remove(outFolder() + QLatin1Char('/') + name);
  }
};

// ---- After the last frame ---------------------------------------------------

struct TailCase {
  flac::Tail tail;
  int bits;
  Target target;
};

void PrintTo(const TailCase &c, std::ostream *out) {
  *out << c.tail.name << " after " << c.bits << " bits into " << c.target.name;
}

class TaggedFlac : public FlacThroughTheWindow, public ::testing::WithParamInterface<TailCase> {};

TEST_P(TaggedFlac, ConvertsExactlyWithTheSuccessNotice) {
  const TailCase &c = GetParam();
  const QString output = outFolder() + q("/tone") + q(c.target.extension);
  // What the window makes of the same FLAC without its tail.
  const QString clean = source(c.bits, q("tone.flac"), nullptr);
  {
    FrmMain window;
    runByMouse(window, c.target, clean);
  }
  ASSERT_EQ(tray.messages().count(endNotice()), 1) << shown();
  const QByteArray reference = testing_support::decodeWithFfmpeg(output, q("s32le"));
  ASSERT_FALSE(reference.isEmpty());
  clearOutput();

  const QString tagged =
      source(c.bits, q("tone.flac"), [&](QByteArray &b) { b += c.tail.bytes(); });
  FrmMain window;
  runByMouse(window, c.target, tagged);
  EXPECT_EQ(tray.messages().count(endNotice()), 1) << shown();
  EXPECT_EQ(tray.messages().filter(errorWord()), QStringList()) << shown();
  ASSERT_TRUE(QFile::exists(output)) << shown();
  const QByteArray got = testing_support::decodeWithFfmpeg(output, q("s32le"));
  EXPECT_EQ(got.size(), reference.size());
  EXPECT_TRUE(got == reference) << "not the samples of the FLAC without its tail";
  if (QLatin1String(c.target.name) == QLatin1String("Wav")) {
    // Into WAV: the tone's own samples, every bit of them.
    EXPECT_TRUE(got ==
                testing_support::decodeWithFfmpeg(flac::Tones::get().wav(c.bits), q("s32le")));
  }
}

std::vector<TailCase> tailCases() {
  std::vector<TailCase> cases;
  for (const flac::Tail &tail : flac::tails())
    for (int bits : {16, 24, 32})
      for (const Target &target : {kWav, kMp3}) cases.push_back({tail, bits, target});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Window, TaggedFlac, ::testing::ValuesIn(tailCases()),
                         [](const auto &info) {
                           return std::string(info.param.tail.name) + "After" +
                                  std::to_string(info.param.bits) + "BitsInto" +
                                  info.param.target.name;
                         });

// ---- Frames in another format than the file states -------------------------

struct MixedCase {
  const char *name;
  bool partWay;  // a second part at another rate, else a STREAMINFO of one channel
  Target target;
};

void PrintTo(const MixedCase &c, std::ostream *out) {
  *out << c.name << " into " << c.target.name;
}

class MixedFlac : public FlacThroughTheWindow, public ::testing::WithParamInterface<MixedCase> {};

TEST_P(MixedFlac, IsRefusedWithItsCauseAndLeavesNothing) {
  const MixedCase &c = GetParam();
  QByteArray second;
  if (c.partWay) {
    flac::Tone tone;
    tone.rate = 48000;
    const QString wav = dir.path() + q("/second.wav");
    const QString file = dir.path() + q("/second.flac");
    ASSERT_TRUE(flac::make(wav, file, tone));
    second = readFile(file);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::remove(wav));
  }
  const QString mixed = source(16, q("mixed.flac"), [&](QByteArray &b) {
    if (!c.partWay) {
      flac::setStatedChannels(b, 1);
      return;
    }
    flac::clearSignature(b);
    flac::setStatedSamples(b, flac::statedSamples(b) + flac::statedSamples(second));
    b += flac::frames(second);
  });
  FrmMain window;
  runByMouse(window, c.target, mixed);
  EXPECT_EQ(tray.messages().count(endNotice()), 0) << shown();
  EXPECT_EQ(tray.messages().filter(q("mixed.flac")).filter(q("格式在檔案中途改變")).size(), 1)
      << shown();
  EXPECT_EQ(madeFiles(), QStringList());
  EXPECT_TRUE(window.CmdWavStart->isEnabled());
}

const MixedCase kMixedCases[] = {
    {"StatesOneChannel", false, kWav},
    {"StatesOneChannel", false, kMp3},
    {"RateChangesPartWay", true, kWav},
    {"RateChangesPartWay", true, kMp3},
};

INSTANTIATE_TEST_SUITE_P(Window, MixedFlac, ::testing::ValuesIn(kMixedCases), [](const auto &info) {
  return std::string(info.param.name) + "Into" + info.param.target.name;
});

// ---- A flac program that stops writing -------------------------------------

struct HangCase {
  const char *name;
  qint64 bytesBeforeHanging;  // 0: before the WAV header
  Target target;
  bool olderOutput;  // a file of the output's name from before the run
};

void PrintTo(const HangCase &c, std::ostream *out) {
  *out << c.name;
}

class HangingDecoder : public FlacThroughTheWindow, public ::testing::WithParamInterface<HangCase> {
 protected:
  void TearDown() override {
    qunsetenv("VARELUNE_FLAC_DECODER");
    FlacThroughTheWindow::TearDown();
  }
};

TEST_P(HangingDecoder, TheWindowAnswersAndItsStopEndsTheProgram) {
  const HangCase &c = GetParam();
  const QString standIn = flac::writeHangingDecoder(dir.path(), c.bytesBeforeHanging);
  ASSERT_FALSE(standIn.isEmpty());
  qputenv("VARELUNE_FLAC_DECODER", QFile::encodeName(standIn));
  const QString deep = source(32, q("deep.flac"), nullptr);
  const QString output = outFolder() + q("/deep") + q(c.target.extension);
  const QByteArray older = "the user's older file";
  if (c.olderOutput) {
    ASSERT_TRUE(QDir().mkpath(outFolder()));
    ASSERT_TRUE(writeFile(output, older));
  }

  // Should the window not answer, the stand-in is ended from here, so that
  // the fault fails the test rather than hanging it.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 9000 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) ::kill(pid_t(flac::standInPid(standIn)), SIGKILL);
  });

  FrmMain window;
  bool pressed = false;
  qint64 pid = -1;
  int answeredWhileHanging = 0;
  std::chrono::steady_clock::time_point pressedAt;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (pressed) return;
    if (pid < 0 && QFileInfo::exists(flac::pidFile(standIn))) pid = flac::standInPid(standIn);
    if (pid < 0 || !window.CmdWavStop->isEnabled()) return;
    // The window's own events go on while the program says nothing.
    if (++answeredWhileHanging < 50) return;
    pressed = true;
    pressedAt = std::chrono::steady_clock::now();
    QTest::mouseClick(window.CmdWavStop, Qt::LeftButton);
  });
  poll.start(10);
  runByMouse(window, c.target, deep);
  const auto ended = std::chrono::steady_clock::now();
  poll.stop();
  done = true;
  watchdog.join();

  ASSERT_TRUE(pressed) << "the window did not answer while the flac program hung; " << shown();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(ended - pressedAt).count(), 10);
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(flac::running(pid)) << "the hanging program still runs";
  EXPECT_TRUE(window.Cancelled);
  EXPECT_TRUE(window.CmdWavStart->isEnabled());
  EXPECT_FALSE(window.CmdWavStop->isEnabled());
  // A stop is no failure: neither the error notice nor the read notice.
  EXPECT_EQ(tray.messages().filter(errorWord()), QStringList()) << shown();
  EXPECT_EQ(tray.messages().filter(q("無法讀取")), QStringList()) << shown();
  if (c.olderOutput) {
    EXPECT_EQ(madeFiles(), QStringList{QFileInfo(output).fileName()});
    EXPECT_TRUE(readFile(output) == older);
  } else {
    EXPECT_EQ(madeFiles(), QStringList());
  }
}

const HangCase kHangCases[] = {
    {"BeforeItsHeaderIntoMp3", 0, kMp3, false},
    {"BeforeItsHeaderIntoFlac", 0, kFlacTarget, false},
    {"InItsSamplesIntoMp3OverAnOlderFile", 300000, kMp3, true},
    {"InItsSamplesIntoFlacOverAnOlderFile", 300000, kFlacTarget, true},
};

INSTANTIATE_TEST_SUITE_P(Window, HangingDecoder, ::testing::ValuesIn(kHangCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
