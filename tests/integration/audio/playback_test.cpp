// Playback of Bass.Dll through a private null sink, recorded from its
// monitor: what is heard, volume and pan, pause, seek, stop, the syncs, the
// spectrum of what plays, and how seldom the playback thread wakes.

#include "platform/audio/playback.h"
#include "platform/audio/basscd.h"
#include "platform/cdrom/drivestate.h"
#include "tests/support/discimage.h"
#include "tests/support/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing_support::DiscImage;

QString pactl(const QStringList &args) {
  QProcess process;
  process.start(QStringLiteral("pactl"), args);
  process.waitForFinished(20000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A null sink of this process alone, the default for new streams.
struct Sink {
  QString name = QStringLiteral("varelune_play_%1").arg(QCoreApplication::applicationPid());
  QString module;
  Sink() {
    module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                    QStringLiteral("sink_name=") + name, QStringLiteral("format=s16le"),
                    QStringLiteral("rate=44100"), QStringLiteral("channels=2"),
                    QStringLiteral("norewinds=1")});
    setenv("PULSE_SINK", name.toUtf8().constData(), 1);
  }
  ~Sink() {
    if (!module.isEmpty()) pactl({QStringLiteral("unload-module"), module});
  }
};

// Everything that reaches the sink, as raw 16-bit stereo, into a file
// (a pipe that fills up would make the recorder drop audio).
class Recorder {
 public:
  explicit Recorder(const QString &sink) {
    file_ = folder_.filePath(QStringLiteral("monitor.raw"));
    process_.setStandardOutputFile(file_);
    process_.start(
        QStringLiteral("parec"),
        {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
         QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
         QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    // Recording only once the monitor's silence arrives.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
  }
  bool running() const { return QFileInfo(file_).size() >= 8820; }
  QByteArray stop() {
    std::this_thread::sleep_for(300ms);
    process_.terminate();
    process_.waitForFinished(10000);
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }

 private:
  QTemporaryDir folder_;
  QString file_;
  QProcess process_;
};

struct World {
  QTemporaryDir folder;
  Sink sink;
  DiscImage disc;
  DWORD drive = 0;
  World() {
    auto spec = testing_support::plainDisc(2, 75);  // 1 s per track
    spec.noise = true;                              // no repeats: one place aligns
    disc = makeDiscImage(folder.path(), spec);
    setenv("VARELUNE_CD_STATE", (folder.path() + QStringLiteral("/state")).toUtf8().constData(), 1);
    setenv("VARELUNE_CD_IMAGES", disc.cuePath.toUtf8().constData(), 1);
    drive = BASS_CD_GetDriveCount() - 1;
  }
};

World &world() {
  static auto *made = new World;
  return *made;
}

struct SyncLog {
  std::atomic<int> ends{0};
  std::atomic<int> errors{0};
  std::atomic<bool> onOtherThread{true};
  std::thread::id testThread = std::this_thread::get_id();
};

void logEnd(HSYNC, DWORD, DWORD, void *user) {
  auto *log = static_cast<SyncLog *>(user);
  if (std::this_thread::get_id() == log->testThread) log->onOtherThread = false;
  ++log->ends;
}

void logError(HSYNC, DWORD, DWORD, void *user) {
  auto *log = static_cast<SyncLog *>(user);
  if (std::this_thread::get_id() == log->testThread) log->onOtherThread = false;
  ++log->errors;
}

// The voluntary context switches (the times it slept) of the library's
// playback thread so far; -1 while there is none.
long long playbackThreadSleeps() {
  return testing_support::threadSleeps(varelune::audio::playback::kThreadName).value_or(-1);
}

template <typename Done>
bool waitFor(Done done, std::chrono::seconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "run with scripts/test-services.sh";
    ASSERT_TRUE(world().disc.ok) << world().disc.error.toStdString();
    ASSERT_FALSE(world().sink.module.isEmpty());
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  }
  void TearDown() override {
    BASS_Free();
    varelune::cdrom::setTrayOpen(static_cast<int>(world().drive), false);
  }

  // A track as the CD window starts it.
  HSTREAM startTrack(int track, SyncLog &log, int volume = 100, int pan = 0) {
    const HSTREAM stream =
        BASS_CD_StreamCreate(world().drive, DWORD(track), BASS_STREAM_AUTOFREE | BASS_CD_FREEOLD);
    if (!stream) return 0;
    BASS_ChannelSetAttributes(stream, -1, volume, pan);
    BASS_ChannelSetSync(stream, BASS_SYNC_END | BASS_SYNC_ONETIME, 0, logEnd, &log);
    BASS_ChannelSetSync(stream, BASS_SYNC_CD_ERROR | BASS_SYNC_ONETIME, 0, logError, &log);
    if (!BASS_ChannelPlay(stream, TRUE)) return 0;
    return stream;
  }

  const QByteArray &samples(int track) { return world().disc.samples[track]; }
};

// Whether the recording holds every frame of the track in order, on the
// channels of mask (1 left, 2 right), from where the track begins. Frames of
// silence between them are gaps of a busy machine, not changes of the sound.
bool heardWhole(const QByteArray &recording, const QByteArray &track, int mask = 3) {
  const auto *rec = reinterpret_cast<const qint16 *>(recording.constData());
  const auto *pcm = reinterpret_cast<const qint16 *>(track.constData());
  const qsizetype recFrames = recording.size() / 4, frames = track.size() / 4;
  auto same = [&](qsizetype r, qsizetype t) {
    return (!(mask & 1) || rec[2 * r] == pcm[2 * t]) &&
           (!(mask & 2) || rec[2 * r + 1] == pcm[2 * t + 1]);
  };
  auto silent = [&](qsizetype r) { return rec[2 * r] == 0 && rec[2 * r + 1] == 0; };
  qsizetype r = 0;
  while (r + 2 < recFrames && !(same(r, 0) && same(r + 1, 1) && same(r + 2, 2))) ++r;
  qsizetype t = 0;
  for (; t < frames && r < recFrames; ++r) {
    if (same(r, t))
      ++t;
    else if (!silent(r))
      return false;
  }
  return t == frames;
}

TEST_F(Playback, WhatReachesTheSinkIsTheTrackAndTheEndIsReportedOnce) {
  Recorder recorder(world().sink.name);
  ASSERT_TRUE(recorder.running());
  SyncLog log;
  const HSTREAM stream = startTrack(0, log);
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
  ASSERT_TRUE(waitFor([&] { return log.ends > 0; }));
  // Auto-free: gone once it ended.
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
  EXPECT_FALSE(BASS_ChannelSetAttributes(stream, -1, 50, -101));
  const QByteArray recording = recorder.stop();
  EXPECT_TRUE(heardWhole(recording, samples(0)));
  EXPECT_EQ(log.ends.load(), 1);
  EXPECT_EQ(log.errors.load(), 0);
  EXPECT_TRUE(log.onOtherThread.load());
}

TEST_F(Playback, VolumeAndPanShapeWhatIsHeard) {
  struct Case {
    int volume, pan;
    bool leftSilent, rightSilent, leftExact, rightExact;
  };
  const Case cases[] = {{0, 0, true, true, false, false},
                        {100, -100, false, true, true, false},
                        {100, 100, true, false, false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    Recorder recorder(world().sink.name);
    ASSERT_TRUE(recorder.running());
    SyncLog log;
    ASSERT_NE(startTrack(1, log, c.volume, c.pan), 0u);
    ASSERT_TRUE(waitFor([&] { return log.ends > 0; }));
    const QByteArray recording = recorder.stop();
    ASSERT_GE(recording.size(), samples(1).size());
    const auto *pcm = reinterpret_cast<const qint16 *>(recording.constData());
    const qsizetype frames = recording.size() / 4;
    qint64 left = 0, right = 0;
    for (qsizetype i = 0; i < frames; ++i)
      left += std::abs(pcm[2 * i]), right += std::abs(pcm[2 * i + 1]);
    EXPECT_EQ(left == 0, c.leftSilent) << left;
    EXPECT_EQ(right == 0, c.rightSilent) << right;
    // The side that plays is the track's own channel, unchanged.
    if (c.leftExact || c.rightExact) {
      EXPECT_TRUE(heardWhole(recording, samples(1), c.leftExact ? 1 : 2));
    }
  }
}

TEST_F(Playback, PauseHoldsThePositionAndResumeGoesOn) {
  SyncLog log;
  const HSTREAM stream = startTrack(0, log);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(waitFor([&] { return BASS_ChannelGetPosition(stream) > 4 * 4410; }));
  ASSERT_TRUE(BASS_ChannelPause(stream));
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_PAUSED});
  std::this_thread::sleep_for(100ms);
  const QWORD held = BASS_ChannelGetPosition(stream);
  std::this_thread::sleep_for(1500ms);  // longer than the track
  EXPECT_EQ(BASS_ChannelGetPosition(stream), held);
  EXPECT_EQ(log.ends.load(), 0);
  EXPECT_LT(held, QWORD(samples(0).size()));
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));  // resume
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
  ASSERT_TRUE(waitFor([&] { return log.ends > 0; }));
  EXPECT_EQ(log.ends.load(), 1);
}

TEST_F(Playback, SeekingMovesWhatIsHeard) {
  SyncLog log;
  const HSTREAM stream = startTrack(0, log);
  ASSERT_NE(stream, 0u);
  const QWORD length = BASS_StreamGetLength(stream);
  ASSERT_EQ(length, QWORD(samples(0).size()));
  const QWORD middle = length / 2 - (length / 2) % 4;
  ASSERT_TRUE(BASS_ChannelSetPosition(stream, middle));
  const QWORD after = BASS_ChannelGetPosition(stream);
  EXPECT_GE(after, middle);
  EXPECT_LT(after, middle + length / 4);
  ASSERT_TRUE(waitFor([&] { return log.ends > 0; }));
}

TEST_F(Playback, AStoppedStreamReportsNothingMore) {
  SyncLog log;
  const HSTREAM stream = startTrack(0, log);
  ASSERT_NE(stream, 0u);
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(BASS_ChannelStop(stream));
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
  EXPECT_FALSE(BASS_ChannelPlay(stream, TRUE));  // auto-free: stopping freed it
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(log.ends.load(), 0);
  EXPECT_EQ(log.errors.load(), 0);
}

TEST_F(Playback, ATrayOpenedDuringPlayGivesTheCdErrorSync) {
  SyncLog log;
  const HSTREAM stream = startTrack(1, log);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(varelune::cdrom::setTrayOpen(static_cast<int>(world().drive), true));
  ASSERT_TRUE(waitFor([&] { return log.errors > 0; }));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(log.errors.load(), 1);
  EXPECT_EQ(log.ends.load(), 0);
  EXPECT_TRUE(log.onOtherThread.load());
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
}

TEST_F(Playback, TheSpectrumIsOfWhatPlays) {
  SyncLog log;
  const HSTREAM stream = startTrack(0, log);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(waitFor([&] { return BASS_ChannelGetPosition(stream) > 4 * 4410; }));
  float bins[513] = {};
  EXPECT_EQ(BASS_ChannelGetData(stream, bins, BASS_DATA_FFT512), 1024u);
  float energy = 0;
  for (int i = 1; i < 256; ++i) energy += bins[i];
  EXPECT_GT(energy, 0.1f);  // noise fills the spectrum
  BASS_ChannelStop(stream);
  EXPECT_EQ(BASS_ChannelGetData(stream, bins, BASS_DATA_FFT512), BASS_DWORD_ERROR);
}

}  // namespace

namespace {

// Where in a recording of a track a change of its volume to `volume` took
// effect: the track's frame from which on every frame is heard at that
// volume, when before it every frame was heard unchanged and none was lost
// or heard twice (silence between frames is a busy machine's gap); -1 when
// the recording is not that.
qsizetype frameOfVolumeChange(const QByteArray &recording, const QByteArray &track, int volume) {
  const auto *rec = reinterpret_cast<const qint16 *>(recording.constData());
  const auto *pcm = reinterpret_cast<const qint16 *>(track.constData());
  const qsizetype recFrames = recording.size() / 4, frames = track.size() / 4;
  const float gain = float(volume) / 100.0f;
  auto exact = [&](qsizetype r, qsizetype t) {
    return rec[2 * r] == pcm[2 * t] && rec[2 * r + 1] == pcm[2 * t + 1];
  };
  auto changed = [&](qsizetype r, qsizetype t) {
    return rec[2 * r] == qint16(std::lrint(pcm[2 * t] * gain)) &&
           rec[2 * r + 1] == qint16(std::lrint(pcm[2 * t + 1] * gain));
  };
  auto silent = [&](qsizetype r) { return rec[2 * r] == 0 && rec[2 * r + 1] == 0; };
  qsizetype r = 0;
  while (r + 2 < recFrames && !(exact(r, 0) && exact(r + 1, 1) && exact(r + 2, 2))) ++r;
  qsizetype t = 0, change = -1;
  for (; t < frames && r < recFrames; ++r) {
    if (change < 0 && exact(r, t)) {
      ++t;
    } else if (changed(r, t)) {
      if (change < 0) change = t;
      ++t;
    } else if (!silent(r)) {
      return -1;
    }
  }
  return t == frames ? change : -1;
}

// A new volume is heard from the sample that the sink takes next, not
// behind everything the server holds: what was written before it is
// written again, and the track is heard whole, unchanged up to that sample
// and at the new volume from there on.
TEST_F(Playback, AVolumeChangeIsHeardWithinTheSinksLatency) {
  Recorder recorder(world().sink.name);
  ASSERT_TRUE(recorder.running());
  SyncLog log;
  const HSTREAM stream = startTrack(0, log);
  ASSERT_NE(stream, 0u);
  constexpr QWORD kBytesPerSecond = 176400;
  ASSERT_TRUE(waitFor([&] { return BASS_ChannelGetPosition(stream) > kBytesPerSecond * 3 / 10; }));
  const QWORD heard = BASS_ChannelGetPosition(stream);
  ASSERT_TRUE(BASS_ChannelSetAttributes(stream, -1, 50, -101));
  ASSERT_TRUE(waitFor([&] { return log.ends > 0; }));
  const qsizetype change = frameOfVolumeChange(recorder.stop(), samples(0), 50);
  ASSERT_GE(change, 0) << "the track was not heard whole, unchanged and then at half volume";
  const double late = (double(change) * 4 - double(heard)) / double(kBytesPerSecond);
  EXPECT_GE(late, -0.005);  // nothing that had been heard is changed
  EXPECT_LT(late, 0.1) << "heard " << late * 1000 << " ms after the change";
}

// Fed when the server asks (every few tens of milliseconds), not polled every
// few milliseconds: a second of play wakes it a few dozen times, not hundreds.
TEST_F(Playback, ThePlaybackThreadWakesWhenTheServerAsksForSound) {
  SyncLog log;
  const auto start = std::chrono::steady_clock::now();
  const HSTREAM stream = startTrack(0, log);
  ASSERT_NE(stream, 0u);
  const long long before = playbackThreadSleeps();
  ASSERT_GE(before, 0) << "no thread named " << varelune::audio::playback::kThreadName;
  ASSERT_TRUE(waitFor([&] { return log.ends > 0; }));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long wakeUps = playbackThreadSleeps() - before;
  EXPECT_LT(double(wakeUps) / seconds, 100.0) << wakeUps << " in " << seconds << " s";
}

// A paused stream asks for nothing; the thread has nothing to look at.
TEST_F(Playback, APausedStreamLeavesThePlaybackThreadAsleep) {
  SyncLog log;
  const HSTREAM stream = startTrack(0, log);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(waitFor([&] { return BASS_ChannelGetPosition(stream) > 4 * 4410; }));
  ASSERT_TRUE(BASS_ChannelPause(stream));
  std::this_thread::sleep_for(100ms);
  const long long before = playbackThreadSleeps();
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(1000ms);
  EXPECT_LE(playbackThreadSleeps() - before, 20);
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  ASSERT_TRUE(waitFor([&] { return log.ends > 0; }));
  EXPECT_EQ(log.ends.load(), 1);
}

}  // namespace
