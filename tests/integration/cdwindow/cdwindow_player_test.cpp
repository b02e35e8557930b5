// The CD player through the window's buttons: disc images as drives, the
// real audio libraries and what reaches the private PulseAudio null sink.
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "common/modbass.h"
#include "platform/cdrom/drivestate.h"
#include "tests/integration/cdwindow/cdwindow_fixture.h"

using namespace cdwindow_testing;

namespace {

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
