// The CD player through the window's buttons: disc images as drives, the
// real audio libraries and what reaches the private PulseAudio null sink.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <pulse/simple.h>
#include <pulse/timeval.h>

#include "cdwindow/cdequaliser_logic.h"
#include "common/modbass.h"
#include "platform/audio/playback.h"
#include "platform/cdrom/drivestate.h"
#include "tests/integration/cdwindow/cdwindow_fixture.h"
#include "tests/support/processes.h"

using varelune::cdwindow::frmConvert;
using namespace cdwindow_testing;

namespace {

constexpr int kFrame = 4;  // 16-bit stereo

// Runs the window's event loop: a notice of the library's thread is handled
// the moment it is posted, as in the program.
void listenFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A silence inside a recording: a run of frames whose every sample is 0,
// with what was heard just before and just after it. The tracks' tones
// never give a silent frame twice in a row. A busy machine may leave the
// sink without sound for a moment anywhere (an underrun): the sound around
// a silence is taken up to the next silence only, so that each side is one
// stretch of a track's samples, and tells by itself where it comes from.
struct Silence {
  qsizetype start = 0;  // frames
  qsizetype frames = 0;
  QByteArray before, after;  // kContext frames each, less where a silence is nearer
};
constexpr qsizetype kContext = 256;
// Shorter sound between two silences cannot be told apart from any tone's
// and counts as part of the silence (under a millisecond).
constexpr qsizetype kShortestSound = 32;

// The stretches of sound between silences of two frames or more.
struct Sound {
  qsizetype start = 0, end = 0;  // frames
  qsizetype frames() const { return end - start; }
};

std::vector<Sound> soundsOf(const QByteArray &pcm) {
  const qsizetype frames = pcm.size() / kFrame;
  const auto silent = [&](qsizetype f) {
    const char *p = pcm.constData() + f * kFrame;
    return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
  };
  std::vector<Sound> sounds;
  qsizetype f = 0;
  while (f < frames) {
    while (f < frames && silent(f)) ++f;
    if (f == frames) break;
    Sound sound{f, f};
    while (f < frames && !(silent(f) && f + 1 < frames && silent(f + 1))) ++f;
    sound.end = f;
    if (sound.frames() >= kShortestSound) sounds.push_back(sound);
  }
  return sounds;
}

std::vector<Silence> silencesOf(const QByteArray &pcm) {
  const std::vector<Sound> sounds = soundsOf(pcm);
  std::vector<Silence> found;
  for (std::size_t i = 1; i < sounds.size(); ++i) {
    const Sound &before = sounds[i - 1], &after = sounds[i];
    const qsizetype beforeFrames = std::min(kContext, before.frames());
    const qsizetype afterFrames = std::min(kContext, after.frames());
    found.push_back({before.end, after.start - before.end,
                     pcm.mid((before.end - beforeFrames) * kFrame, beforeFrames * kFrame),
                     pcm.mid(after.start * kFrame, afterFrames * kFrame)});
  }
  return found;
}

// The track whose samples hold the run, -1 for none.
int trackOf(const QByteArray &run) {
  for (int t = 0; t < discs().plain.samples.size(); ++t)
    if (containsSamples(discs().plain.samples[t], run)) return t;
  return -1;
}

double millisecondsOf(qsizetype frames) {
  return double(frames) * 1000.0 / 44100.0;
}

class CdPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    window = openWindow(discs().plainDrive);
    ASSERT_EQ(window->LvCD->topLevelItemCount(), 3);
  }
  void TearDown() override {
    window->CmdStop_Click();
    window.reset();
  }

  DWORD active() const { return varelune::bass().BASS_ChannelIsActive(window->CDStream); }
  QWORD position() const { return varelune::bass().BASS_ChannelGetPosition(window->CDStream); }
  int iconTrack() const {
    // The one item that shows the playing image (a different picture).
    const QImage playing = window->ImageList1->ListImage(2).pixmap(16).toImage();
    int found = -1;
    for (int i = 0; i < window->LvCD->topLevelItemCount(); ++i) {
      const QTreeWidgetItem *item = window->LvCD->topLevelItem(i);
      if (item->icon(0).pixmap(16).toImage() == playing) {
        if (found >= 0) return -2;
        found = item->data(0, Qt::UserRole).toInt();
      }
    }
    return found;
  }
  bool doorLocked() const { return varelune::cdrom::isDoorLocked(discs().plainDrive); }

  std::unique_ptr<frmConvert> window;
};

TEST_F(CdPlayer, PlayMarksSelectsAndLocksThenStopResetsAndUnlocks) {
  window->CmdPlay->click();
  ASSERT_NE(window->CDStream, 0u);
  EXPECT_EQ(active(), DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_EQ(window->CDTrack, 0);
  EXPECT_EQ(window->LvCD->currentItem(), window->LvCD->topLevelItem(0));
  EXPECT_EQ(iconTrack(), 0);
  EXPECT_TRUE(doorLocked());
  window->filetimer_Timer();
  EXPECT_EQ(window->windowTitle().left(QStringLiteral("Varelune 2005 - 音軌 1 - [ 00:0").size()),
            QStringLiteral("Varelune 2005 - 音軌 1 - [ 00:0"));
  EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" / 00:02 ]")))
      << window->windowTitle().toStdString();

  const DWORD stream = window->CDStream;
  window->CmdStop->click();
  EXPECT_EQ(varelune::bass().BASS_ChannelIsActive(stream), DWORD(BASS_ACTIVE_STOPPED));
  EXPECT_EQ(window->CDStream, 0u);
  EXPECT_EQ(iconTrack(), -1);
  EXPECT_FALSE(doorLocked());
  window->filetimer_Timer();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Varelune 2005"));
  EXPECT_EQ(window->Vel1->value(), 0);
}

TEST_F(CdPlayer, TheSinkHearsTheTrackAtFullVolumeAndNothingAtVolumeZero) {
  window->Vel2->setValue(100);
  SinkRecorder recorder;
  ASSERT_TRUE(recorder.start());
  window->CmdPlay->click();
  ASSERT_NE(window->CDStream, 0u);
  waitUntil([] { return false; }, 1200);
  const QByteArray heard = recorder.stop();
  // Runs of the track's own samples, exactly: volume 100, no effects. A
  // loaded machine may start late or drop out for a moment, so any two of
  // the track's first second's runs will do.
  const QByteArray &track = discs().plain.samples[0];
  int found = 0;
  for (int frame = 4410; frame < 44100; frame += 4410)
    found += containsSamples(heard, track.mid(frame * 4, 8192)) ? 1 : 0;
  EXPECT_GE(found, 2) << heard.size();

  window->Vel2->setValue(0);
  // What was already buffered at the old volume drains first.
  waitUntil([] { return false; }, 1000);
  SinkRecorder quiet;
  ASSERT_TRUE(quiet.start());
  EXPECT_EQ(active(), DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_EQ(peakOf(quiet.stop()), 0);
}

TEST_F(CdPlayer, NextPreviousAndWrap) {
  window->CmdPlay->click();
  const struct {
    QPushButton *button;
    int track;
  } steps[] = {{window->CmdNextTrk, 1}, {window->CmdNextTrk, 2}, {window->CmdNextTrk, 0},
               {window->CmdPrevTrk, 2}, {window->CmdPrevTrk, 1}, {window->CmdPrevTrk, 0}};
  for (const auto &step : steps) {
    step.button->click();
    EXPECT_EQ(window->CDTrack, step.track);
    EXPECT_EQ(active(), DWORD(BASS_ACTIVE_PLAYING)) << step.track;
    EXPECT_EQ(window->LvCD->currentItem()->data(0, Qt::UserRole).toInt(), step.track);
    EXPECT_EQ(iconTrack(), step.track);
  }
}

TEST_F(CdPlayer, DoubleClickPlaysTheItemsTrack) {
  window->LvCD->setCurrentItem(window->LvCD->topLevelItem(2));
  window->LvCD_DblClick();
  EXPECT_EQ(window->CDTrack, 2);
  EXPECT_EQ(iconTrack(), 2);
  EXPECT_EQ(active(), DWORD(BASS_ACTIVE_PLAYING));
}

TEST_F(CdPlayer, TheEndOfTheLastTrackGoesOnWithTheFirst) {
  window->LvCD->setCurrentItem(window->LvCD->topLevelItem(2));
  window->LvCD_DblClick();
  const DWORD last = window->CDStream;
  ASSERT_NE(last, 0u);
  // The track lasts two seconds; the end sync comes through the window thread.
  ASSERT_TRUE(waitUntil([&] { return window->CDStream != last; }, 20000));
  EXPECT_EQ(window->CDTrack, 0);
  EXPECT_EQ(active(), DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_EQ(iconTrack(), 0);
}

// The silences at the changes from one track to another in a recording.
std::vector<double> trackChangeSilences(const QByteArray &heard) {
  std::vector<double> changes;
  for (const Silence &silence : silencesOf(heard)) {
    const int from = trackOf(silence.before), to = trackOf(silence.after);
    if (from == to) continue;  // a moment the machine was too busy to play
    EXPECT_GE(from, 0) << "not a track's sound before " << silence.start;
    EXPECT_GE(to, 0) << "not a track's sound after " << silence.start;
    if (from < 0 || to < 0) continue;
    // The track is heard to its last sample and the next from its first (the
    // tones begin with a silent frame, counted in the silence).
    EXPECT_EQ(silence.before, discs().plain.samples[from].right(silence.before.size())) << from;
    EXPECT_EQ(silence.after, discs().plain.samples[to].mid(kFrame, silence.after.size())) << to;
    changes.push_back(millisecondsOf(silence.frames));
  }
  return changes;
}

// A plain client of the sound server: plays one track on a stream with the
// library's buffer, waits until the server has drained it, and opens a new
// stream for the next. What it loses between them is the server's own.
bool playOneAfterTheOther(const QByteArray &first, const QByteArray &second) {
  const pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 2};
  pa_buffer_attr buffer;
  buffer.maxlength = buffer.prebuf = buffer.minreq = buffer.fragsize = std::uint32_t(-1);
  buffer.tlength = std::uint32_t(pa_usec_to_bytes(100 * PA_USEC_PER_MSEC, &spec));
  for (const QByteArray *pcm : {&first, &second}) {
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "reference", PA_STREAM_PLAYBACK, nullptr, "track",
                                      &spec, nullptr, &buffer, &error);
    if (!stream) return false;
    const bool played =
        pa_simple_write(stream, pcm->constData(), std::size_t(pcm->size()), &error) == 0 &&
        pa_simple_drain(stream, &error) == 0;
    pa_simple_free(stream);
    if (!played) return false;
  }
  return true;
}

// What the sink hears: a track that ends is followed by the next one as
// soon as a new stream can start at all. The reference is measured in the
// same test: a plain client of the sound server playing the same two
// tracks one after the other.
TEST_F(CdPlayer, TheNextTrackFollowsANaturalEndAsFastAsAStreamStarts) {
  // The last half second of track 1, the first of track 2.
  const QByteArray end = discs().plain.samples[1].right(44100 * kFrame / 2);
  const QByteArray start = discs().plain.samples[2].left(44100 * kFrame / 2);
  std::vector<double> references;
  for (int pair = 0; pair < 3; ++pair) {
    SinkRecorder recorder;
    ASSERT_TRUE(recorder.start());
    ASSERT_TRUE(playOneAfterTheOther(end, start));
    const std::vector<double> silences = trackChangeSilences(recorder.stop());
    ASSERT_LE(silences.size(), 1u);
    references.push_back(silences.empty() ? 0.0 : silences[0]);
  }

  window->Vel2->setValue(100);  // the tracks' own samples reach the sink
  const double reference = *std::max_element(references.begin(), references.end());
  // The window's own share (the hand-over to its thread, a new CD stream),
  // and room for a busy machine.
  constexpr double kWindowMs = 30.0;
  // A moment of load shows in one play; a slow hand-over shows in every one.
  std::vector<double> changes;
  for (int play = 0; play < 3; ++play) {
    SinkRecorder recorder;
    ASSERT_TRUE(recorder.start());
    window->CmdNextTrk->click();  // track 1 (3 s), then track 2 (2 s) end by themselves
    ASSERT_EQ(window->CDTrack, 1);
    ASSERT_TRUE(waitUntil([&] { return window->CDTrack == 2; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return window->CDTrack == 0; }, 20000));
    listenFor(500);
    // Stopped before the recording is read: on a busy machine reading it
    // may outlast the first track, which would move the player on.
    window->CmdStop->click();
    changes = trackChangeSilences(recorder.stop());
    // A change without a silent frame is no silence either.
    EXPECT_LE(changes.size(), 2u);
    if (std::all_of(changes.begin(), changes.end(),
                    [&](double change) { return change <= reference + kWindowMs; }))
      break;
  }
  for (double change : changes)
    EXPECT_LE(change, reference + kWindowMs)
        << "silence " << change << " ms at a track change in three plays; a plain client "
        << references[0] << ", " << references[1] << " and " << references[2] << " ms";
}

// Pausing and resuming goes on at the very sample where the sound stopped.
TEST_F(CdPlayer, ResumeContinuesAtTheSampleWherePlayPaused) {
  window->Vel2->setValue(100);
  window->CmdNextTrk->click();  // track 1: three seconds
  SinkRecorder recorder;
  ASSERT_TRUE(recorder.start());
  for (int i = 0; i < 3; ++i) {
    listenFor(500);
    window->CmdPauRes->click();
    ASSERT_EQ(active(), DWORD(BASS_ACTIVE_PAUSED));
    listenFor(250);
    window->CmdPauRes->click();
    ASSERT_EQ(active(), DWORD(BASS_ACTIVE_PLAYING));
  }
  listenFor(400);
  const QByteArray heard = recorder.stop();
  const QList<QByteArray> &tracks = discs().plain.samples;
  int pauses = 0;
  for (const Silence &silence : silencesOf(heard)) {
    // A busy machine may play the track to its end meanwhile: the next one
    // follows from its first sample.
    const int t = trackOf(silence.before);
    if (t >= 0 && t + 1 < tracks.size() &&
        silence.before == tracks[t].right(silence.before.size()) &&
        silence.after == tracks[t + 1].mid(kFrame, silence.after.size()))
      continue;
    if (millisecondsOf(silence.frames) >= 150) ++pauses;
    // Across every silence the sound goes on as the track has it.
    const QByteArray &track = tracks[std::max(t, 0)];
    EXPECT_TRUE(t >= 0 && containsSamples(track, silence.before + silence.after))
        << "at frame " << silence.start << ", " << silence.frames
        << " frames silent; before ends at "
        << (track.indexOf(silence.before) + silence.before.size()) / kFrame << ", after starts at "
        << track.indexOf(silence.after) / kFrame;
  }
  EXPECT_GE(pauses, 3);  // a busy machine may add a silence of its own
}

// Every stream the player starts carries three one-time syncs: its end and
// the end of an attribute slide both move on to the next track, the read
// error reports the lost disc. The player slides nothing, so an end moves
// on by exactly one track.
TEST_F(CdPlayer, EveryTrackStartSetsItsThreeSyncsAndAnEndMovesOnOnce) {
  window->CmdPlay->click();
  const DWORD first = window->CDStream;
  ASSERT_TRUE(waitUntil([&] { return window->CDStream != first; }, 20000));
  listenFor(300);
  EXPECT_EQ(window->CDTrack, 1);
  EXPECT_EQ(iconTrack(), 1);
  // Handles are never given twice, so the syncs of a stream follow its own
  // handle, before those of anything made later.
  const DWORD stream = window->CDStream;
  const DWORD later = varelune::bass().BASS_CD_StreamCreate(DWORD(discs().plainDrive), 0, 0);
  ASSERT_GT(later, stream);
  int syncs = 0;
  for (DWORD handle = stream + 1; handle < later; ++handle)
    syncs += varelune::bass().BASS_ChannelRemoveSync(stream, handle) ? 1 : 0;
  EXPECT_EQ(syncs, 3);
  varelune::bass().BASS_StreamFree(later);
}

TEST_F(CdPlayer, PauseResumesWherePausedAndPlayRestarts) {
  window->CmdPlay->click();
  ASSERT_TRUE(waitUntil([&] { return position() > 44100 * 4 / 2; }));
  window->CmdPauRes->click();
  EXPECT_EQ(active(), DWORD(BASS_ACTIVE_PAUSED));
  const QWORD paused = position();
  QThread::msleep(300);
  EXPECT_EQ(position(), paused);
  window->CmdPauRes->click();
  EXPECT_EQ(active(), DWORD(BASS_ACTIVE_PLAYING));
  ASSERT_TRUE(waitUntil([&] { return position() > paused; }));
  EXPECT_TRUE(doorLocked());

  window->CmdPauRes->click();
  ASSERT_EQ(active(), DWORD(BASS_ACTIVE_PAUSED));
  window->CmdPlay->click();  // the current track from its start
  EXPECT_EQ(active(), DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_LT(position(), paused);
}

TEST_F(CdPlayer, ReleasingThePositionSliderSeeksAndDraggingIsLeftAlone) {
  window->CmdNextTrk->click();  // track 2: three seconds
  ASSERT_EQ(window->CDTrack, 1);
  const QWORD length = varelune::bass().BASS_StreamGetLength(window->CDStream);
  window->Vel1_MouseDown();
  window->Vel1->setValue(5000);
  window->filetimer_Timer();  // the user still holds the thumb
  EXPECT_EQ(window->Vel1->value(), 5000);
  EXPECT_LT(position(), length / 2);
  window->Vel1_MouseUp(0);
  EXPECT_GE(position(), length / 2 - 4 * 4410);
  window->filetimer_Timer();
  EXPECT_NEAR(window->Vel1->value(), 5000, 700);
}

TEST_F(CdPlayer, ANewTrackTakesTheVolumeAndTheBalance) {
  window->Vel2->setValue(40);
  window->Vel3->setValue(-60);
  window->CmdPlay->click();
  DWORD volume = 0;
  int pan = 0;
  ASSERT_TRUE(varelune::bass().BASS_ChannelGetAttributes(window->CDStream, nullptr, &volume, &pan));
  EXPECT_EQ(volume, 40u);
  EXPECT_EQ(pan, -60);
}

// The first frame of the recording, aligned on the track's start, that is
// not the track's own sample (silence between frames is a busy machine's
// gap): the track's frame where a change took effect; -1 for none.
qsizetype firstChangedFrame(const QByteArray &recording, const QByteArray &track) {
  const auto *rec = reinterpret_cast<const qint16 *>(recording.constData());
  const auto *pcm = reinterpret_cast<const qint16 *>(track.constData());
  const qsizetype recFrames = recording.size() / kFrame, frames = track.size() / kFrame;
  auto exact = [&](qsizetype r, qsizetype t) {
    return rec[2 * r] == pcm[2 * t] && rec[2 * r + 1] == pcm[2 * t + 1];
  };
  qsizetype r = 0;
  while (r + 2 < recFrames && !(exact(r, 0) && exact(r + 1, 1) && exact(r + 2, 2))) ++r;
  for (qsizetype t = 0; t < frames && r < recFrames; ++r) {
    if (exact(r, t))
      ++t;
    else if (rec[2 * r] != 0 || rec[2 * r + 1] != 0)
      return t;
  }
  return -1;
}

// A change by the mouse of the volume slider or of an equaliser band is
// heard from the sample that the sink takes next, within a tenth of a second
// of where the track was heard, not behind all the sound the server holds;
// and the playback thread still wakes fewer than 40 times a second.
TEST_F(CdPlayer, AVolumeOrEqualiserChangeIsHeardWithinATenthOfASecond) {
  using varelune::controls::velSlider;
  auto *eqButton = window->findChild<QPushButton *>(QStringLiteral("CmdEQ"));
  auto *eqPower = window->findChild<QCheckBox *>(QStringLiteral("EQPower"));
  auto *band = window->findChild<velSlider *>(QStringLiteral("Eq(2)"));  // 250 Hz
  ASSERT_TRUE(eqButton && eqPower && band);
  auto clickAt = [](QWidget *widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  };
  struct Case {
    const char *name;
    std::function<void()> prepare, change;
    std::function<bool()> changed;
  };
  const Case cases[] = {
      {"volume", [] {},
       [&] {
         clickAt(window->Vel2, {window->Vel2->width() / 2, window->Vel2->height() / 2});
       },
       [&] { return window->Vel2->value() < 90; }},
      {"equaliser band",
       [&] {
         clickAt(eqButton, {5, 5});
         clickAt(eqPower, {5, eqPower->height() / 2});  // on, every band flat
       },
       [&] {
         clickAt(band, {band->width() / 2, 3});
       },
       [&] { return band->value() != varelune::cdwindow::kEqFlatValue; }},
  };
  constexpr double kBytesPerSecond = 176400;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    window->Vel2->setValue(100);
    c.prepare();
    SinkRecorder recorder;
    ASSERT_TRUE(recorder.start());
    window->CmdPlay->click();
    ASSERT_NE(window->CDStream, 0u);
    const long long sleeps =
        testing_support::threadSleeps(varelune::audio::playback::kThreadName).value_or(-1);
    QElapsedTimer playing;
    playing.start();
    ASSERT_TRUE(waitUntil([&] { return position() > QWORD(kBytesPerSecond / 2); }));
    const QWORD heard = position();
    c.change();
    ASSERT_TRUE(c.changed());
    waitUntil([] { return false; }, 800);
    const long long woken =
        testing_support::threadSleeps(varelune::audio::playback::kThreadName).value_or(-1) - sleeps;
    const double seconds = double(playing.nsecsElapsed()) / 1e9;
    const QByteArray recording = recorder.stop();
    window->CmdStop_Click();
    const qsizetype frame = firstChangedFrame(recording, discs().plain.samples[0]);
    ASSERT_GE(frame, 0) << "no change heard";
    const double late = (double(frame) * kFrame - double(heard)) / kBytesPerSecond;
    EXPECT_GE(late, -0.005);  // nothing heard before the change is changed
    EXPECT_LT(late, 0.1) << "heard " << late * 1000 << " ms after the change";
    ASSERT_GE(sleeps, 0);
    EXPECT_LT(double(woken) / seconds, 40) << woken << " wake-ups in " << seconds << " s";
  }
}

TEST_F(CdPlayer, AStaleSyncNeverRestartsPlayback) {
  window->CmdPlay->click();
  const DWORD first = window->CDStream;
  window->CmdStop->click();
  // An end notice of the stopped stream that was already on its way.
  window->PlayNextTrack(first);
  window->CDError(first);
  EXPECT_EQ(window->CDStream, 0u);
  EXPECT_EQ(window->LvCD->topLevelItemCount(), 3);
  EXPECT_EQ(window->CDTrack, 0);
  window->CmdPlay->click();
  const DWORD second = window->CDStream;
  window->CmdNextTrk->click();
  window->PlayNextTrack(second);  // of the track replaced by next
  window->CDError(second);
  EXPECT_EQ(window->CDTrack, 1);
  EXPECT_EQ(window->LvCD->topLevelItemCount(), 3);
}

TEST_F(CdPlayer, AnotherDriveStopsTheOldDiscAndReleasesItsDoor) {
  window->CmdNextTrk->click();
  const DWORD stream = window->CDStream;
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(doorLocked());
  // The user picks the next drive of the box with the keyboard.
  ASSERT_EQ(window->CDDrive->currentIndex(), discs().plainDrive);
  QTest::keyClick(window->CDDrive, Qt::Key_Down);
  ASSERT_EQ(window->CDDrive->currentIndex(), discs().dataFirstDrive);
  EXPECT_EQ(window->CDDriveNo, discs().dataFirstDrive);
  EXPECT_EQ(window->LvCD->topLevelItemCount(), 2);
  EXPECT_EQ(varelune::bass().BASS_ChannelIsActive(stream), DWORD(BASS_ACTIVE_STOPPED));
  EXPECT_EQ(window->CDStream, 0u);
  EXPECT_FALSE(doorLocked());
  EXPECT_FALSE(varelune::cdrom::isDoorLocked(discs().dataFirstDrive));
  window->filetimer_Timer();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Varelune 2005"));
  EXPECT_EQ(window->Vel1->value(), 0);

  // The new drive plays and locks its own door; quit releases it.
  window->CmdPlay->click();
  ASSERT_NE(window->CDStream, 0u);
  EXPECT_TRUE(varelune::cdrom::isDoorLocked(discs().dataFirstDrive));
  EXPECT_FALSE(doorLocked());
  window->show();
  window->CmdQuit->click();
  EXPECT_FALSE(varelune::cdrom::isDoorLocked(discs().dataFirstDrive));
}

TEST_F(CdPlayer, QuitStopsAndReleasesTheDoor) {
  window->CmdPlay->click();
  ASSERT_TRUE(doorLocked());
  const DWORD stream = window->CDStream;
  window->show();
  window->CmdQuit->click();
  EXPECT_FALSE(doorLocked());
  EXPECT_EQ(varelune::bass().BASS_ChannelIsActive(stream), DWORD(BASS_ACTIVE_STOPPED));
  EXPECT_FALSE(window->isVisible());
}

}  // namespace

namespace {

TEST_F(CdPlayer, ADiscPulledOutWhilePlayingGivesTheNoticeAndEmptiesTheList) {
  const int drive = discs().plainDrive;
  // The status timer would stop the stream first; here the read error comes.
  window->filetimer->stop();
  window->CmdPlay->click();
  const DWORD stream = window->CDStream;
  ASSERT_NE(stream, 0u);
  tray().notices.clear();
  // Forced out: the lock is gone and the tray opens under the stream.
  ASSERT_TRUE(varelune::cdrom::setDoorLocked(drive, false));
  ASSERT_TRUE(varelune::cdrom::setTrayOpen(drive, true));
  const QString notice =
      QStringLiteral("光碟機在播放音樂時被強制退出，請勿再播放時突然退出光碟片！");
  EXPECT_TRUE(waitUntil([&] { return tray().messages().contains(notice); }));
  ASSERT_EQ(tray().notices.size(), 1u);
  EXPECT_EQ(tray().notices[0].title, QStringLiteral("Varelune 2005"));
  EXPECT_EQ(window->LvCD->topLevelItemCount(), 0);
  EXPECT_EQ(window->Vel1->value(), 0);
  EXPECT_EQ(varelune::bass().BASS_ChannelIsActive(stream), DWORD(BASS_ACTIVE_STOPPED));

  // Read again once the drive reports its door closed.
  ASSERT_TRUE(varelune::cdrom::setTrayOpen(drive, false));
  window->filetimer->start();
  EXPECT_TRUE(waitUntil([&] { return window->LvCD->topLevelItemCount() == 3; }, 60000));
}

}  // namespace
