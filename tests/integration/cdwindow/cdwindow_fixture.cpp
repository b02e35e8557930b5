/*
 * Sets up, once per test binary, what the CD window tests share, and exposes it through discs()
 * and tray(). SetUp writes two disc images, names them and a state folder in environment
 * variables, loads a private PulseAudio null sink and routes output to it, starts the audio
 * libraries and installs a recording tray; TearDown undoes these. SinkRecorder captures the sink's
 * monitor with parec, and containsSamples and peakOf read the 16-bit stereo result.
 */
#include "tests/integration/cdwindow/cdwindow_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "common/modbass.h"
#include "common/tray.h"
#include "platform/shell/programfolder.h"
#include "tests/support/paths.h"

using varelune::cdwindow::frmConvert;

namespace cdwindow_testing {

namespace {

// State shared by the environment and the accessors; folder is created in SetUp and deleted in
// TearDown, so the images outlive every test.
Discs theDiscs;
RecordingTray theTray;
QTemporaryDir *folder = nullptr;
QString sinkModule;

QString sinkName() {
  // The process id keeps apart the sinks of test binaries run side by side.
  return QStringLiteral("varelune_cd_%1").arg(QCoreApplication::applicationPid());
}

QString pactl(const QStringList &args) {
  QProcess process;
  process.start(QStringLiteral("pactl"), args);
  // Waits up to 20 seconds; if pactl fails the output is empty, and an empty sinkModule makes
  // TearDown skip the unload.
  process.waitForFinished(20000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    folder = new QTemporaryDir;
    ASSERT_TRUE(folder->isValid());
    using testing_support::ImageTrack;
    testing_support::DiscImageSpec plain;
    // 2, 3 and 2 seconds.
    plain.tracks = {ImageTrack{150, {}, {}}, ImageTrack{225, {}, {}}, ImageTrack{150, {}, {}}};
    plain.name = QStringLiteral("plain");
    theDiscs.plain = testing_support::makeDiscImage(folder->path(), plain);
    ASSERT_TRUE(theDiscs.plain.ok) << theDiscs.plain.error.toStdString();
    testing_support::DiscImageSpec dataFirst;
    dataFirst.tracks = {ImageTrack{150, {}, {}}, ImageTrack{150, {}, {}}};
    dataFirst.data = testing_support::DataTrack::First;
    dataFirst.name = QStringLiteral("datafirst");
    theDiscs.dataFirst = testing_support::makeDiscImage(folder->path(), dataFirst);
    ASSERT_TRUE(theDiscs.dataFirst.ok) << theDiscs.dataFirst.error.toStdString();

    const QByteArray images =
        (theDiscs.plain.cuePath + QLatin1Char(':') + theDiscs.dataFirst.cuePath).toUtf8();
    setenv("VARELUNE_CD_IMAGES", images.constData(), 1);
    setenv("VARELUNE_CD_STATE", QFile::encodeName(folder->path()).constData(), 1);

    // A sink at the CD's own format, so that what it hears is not resampled,
    // and one that does not rewind: its monitor then records exactly what was
    // played, where a rewinding sink's monitor drops or repeats a few
    // milliseconds at every stream start, pause and resume.
    sinkModule = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                        QStringLiteral("sink_name=") + sinkName(), QStringLiteral("format=s16le"),
                        QStringLiteral("rate=44100"), QStringLiteral("channels=2"),
                        QStringLiteral("norewinds=1")});
    setenv("PULSE_SINK", sinkName().toUtf8().constData(), 1);

    varelune::setProgramFolder(testing_support::buildDir());
    const varelune::Status loaded = varelune::loadBassLibraries(testing_support::buildDir());
    ASSERT_TRUE(loaded.ok()) << loaded.message;
    const auto &bass = varelune::bass();
    ASSERT_TRUE(bass.BASS_Init(1, 44100, 0, nullptr, nullptr))
        << "no sound server: run under the test command";
    // The images follow the real drives.
    const DWORD count = bass.BASS_CD_GetDriveCount();
    ASSERT_GE(count, 2u);
    // The images come after the real drives: with three drives in all, the plain disc is drive 1
    // and dataFirst is drive 2.
    theDiscs.plainDrive = int(count) - 2;
    theDiscs.dataFirstDrive = int(count) - 1;

    varelune::setTrayShell(&theTray);
    varelune::TrayIconData.id = 1;
    varelune::TrayIconData.tip = QStringLiteral("Varelune 2005");
    ASSERT_TRUE(
        varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Add, varelune::TrayIconData));
  }

  void TearDown() override {
    if (varelune::bassLibrariesLoaded()) varelune::bass().BASS_Free();
    varelune::setTrayShell(nullptr);
    if (!sinkModule.isEmpty()) pactl({QStringLiteral("unload-module"), sinkModule});
    delete folder;
  }
};

}  // namespace

const Discs &discs() {
  return theDiscs;
}

RecordingTray &tray() {
  return theTray;
}

// Every test binary that links the fixture gets the environment.
[[maybe_unused]] ::testing::Environment *const registered =
    ::testing::AddGlobalTestEnvironment(new Environment);

bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    // The condition is checked before any waiting, so one already true returns at once; otherwise
    // each round pumps events for up to 20 ms and sleeps 5 ms, and false means the time ran out.
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

std::unique_ptr<frmConvert> openWindow(int drive) {
  auto window = std::make_unique<frmConvert>();
  window->Form_Load();
  window->selectEntry(window->CDDrive, drive);
  return window;
}

bool SinkRecorder::start() {
  const QString file = folder_.filePath(QStringLiteral("monitor.raw"));
  process_.setStandardOutputFile(file);
  process_.start(
      QStringLiteral("parec"),
      {QStringLiteral("-d"), sinkName() + QStringLiteral(".monitor"), QStringLiteral("--raw"),
       QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
       QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
  if (!process_.waitForStarted(10000)) return false;
  // 8820 bytes are 2205 frames of 4 bytes, 50 ms at 44.1 kHz: the recorder counts as running once
  // that much has reached the file.
  return waitUntil([&] { return QFileInfo(file).size() >= 8820; }, 20000);
}

QByteArray SinkRecorder::stop() {
  // An always-false condition turns waitUntil into a 300 ms wait that keeps handling events while
  // the last sound reaches the monitor.
  waitUntil([] { return false; }, 300);
  process_.terminate();
  process_.waitForFinished(10000);
  QFile file(folder_.filePath(QStringLiteral("monitor.raw")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool containsSamples(const QByteArray &haystack, const QByteArray &needle) {
  for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
    if (at % 4 == 0) return true;
  return false;
}

int peakOf(const QByteArray &pcm) {
  int peak = 0;
  for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
    std::int16_t v;
    // memcpy reads each sample without an unaligned access; widening to int before abs turns
    // -32768 into 32768, and the loop test skips an odd last byte.
    std::memcpy(&v, pcm.constData() + i, 2);
    peak = std::max(peak, std::abs(int(v)));
  }
  return peak;
}

}  // namespace cdwindow_testing
