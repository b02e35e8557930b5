// The CD window's drive and track list against disc images as drives: the
// list, its times, a disc whose first track is data, and the door seen by
// the status timer.
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "common/modbass.h"
#include "platform/cdrom/drivestate.h"
#include "tests/integration/cdwindow/cdwindow_fixture.h"

using varelune::cdwindow::frmConvert;
using namespace cdwindow_testing;

namespace {

struct Row {
  QString text;
  QString time;
  int track;
};

std::vector<Row> rowsOf(const frmConvert &window) {
  std::vector<Row> rows;
  for (int i = 0; i < window.LvCD->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = window.LvCD->topLevelItem(i);
    rows.push_back({item->text(0), item->text(1), item->data(0, Qt::UserRole).toInt()});
  }
  return rows;
}

bool discCommandsEnabled(const frmConvert &window, bool enabled) {
  for (const QPushButton *b :
       {window.CmdLoadServers, window.CmdFreeDB, window.CmdConvert, window.CmdConvertWma})
    if (b->isEnabled() != enabled) return false;
  return true;
}

TEST(CdWindowTracks, TheDriveBoxListsEveryDriveWithItsLetter) {
  auto window = openWindow(discs().plainDrive);
  ASSERT_EQ(window->CDDrive->count(), discs().plainDrive + 2);
  for (int i = 0; i < window->CDDrive->count(); ++i) {
    const QString entry = window->CDDrive->itemText(i);
    EXPECT_EQ(entry.left(3), QString(QChar(u'D' + i)) + QStringLiteral(": ")) << i;
    EXPECT_EQ(window->CDDrive->itemData(i).toInt(), i);
  }
  EXPECT_EQ(window->CDDriveNo, discs().plainDrive);
}

TEST(CdWindowTracks, AnImageIsListedWithItsTracksAndTimes) {
  auto window = openWindow(discs().plainDrive);
  const auto rows = rowsOf(*window);
  ASSERT_EQ(rows.size(), 3u);
  const Row expected[] = {{QStringLiteral("音軌 1"), QStringLiteral("00:02"), 0},
                          {QStringLiteral("音軌 2"), QStringLiteral("00:03"), 1},
                          {QStringLiteral("音軌 3"), QStringLiteral("00:02"), 2}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].text, expected[i].text) << i;
    EXPECT_EQ(rows[i].time, expected[i].time) << i;
    EXPECT_EQ(rows[i].track, expected[i].track) << i;
    EXPECT_EQ(window->LvCD->topLevelItem(i)->checkState(0), Qt::Unchecked);
  }
  EXPECT_TRUE(discCommandsEnabled(*window, true));
}

TEST(CdWindowTracks, ADataTrackFirstLeavesTheAudioTracksInOrderWithTheirNumbers) {
  auto window = openWindow(discs().dataFirstDrive);
  const auto rows = rowsOf(*window);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, QStringLiteral("音軌 2"));
  EXPECT_EQ(rows[0].track, 1);
  EXPECT_EQ(rows[1].text, QStringLiteral("音軌 3"));
  EXPECT_EQ(rows[1].track, 2);
  // Play starts with the first audio track, not with the data track.
  EXPECT_EQ(window->CDTrack, 1);
  window->CmdPlay_Click();
  EXPECT_NE(window->CDStream, 0u);
  EXPECT_EQ(window->LvCD->currentItem(), window->LvCD->topLevelItem(0));
  window->CmdNextTrk_Click();
  EXPECT_EQ(window->CDTrack, 2);
  window->CmdNextTrk_Click();
  EXPECT_EQ(window->CDTrack, 1);  // wraps past the data track
  window->CmdPrevTrk_Click();
  EXPECT_EQ(window->CDTrack, 2);
  window->CmdStop_Click();
}

TEST(CdWindowTracks, TheDoorOpenedEmptiesTheListAndClosedFillsItAgain) {
  auto window = openWindow(discs().plainDrive);
  const int drive = discs().plainDrive;
  ASSERT_EQ(window->LvCD->topLevelItemCount(), 3);
  ASSERT_TRUE(window->filetimer->isActive());

  ASSERT_TRUE(varelune::cdrom::setTrayOpen(drive, true));
  // Within a tick of the status timer; the limit only catches a hang.
  EXPECT_TRUE(waitUntil([&] { return window->LvCD->topLevelItemCount() == 0; }, 60000));
  EXPECT_TRUE(window->chkRWFlags->isChecked());
  EXPECT_TRUE(discCommandsEnabled(*window, false));
  // Still open: nothing read.
  window->filetimer_Timer();
  EXPECT_EQ(window->LvCD->topLevelItemCount(), 0);

  ASSERT_TRUE(varelune::cdrom::setTrayOpen(drive, false));
  EXPECT_TRUE(waitUntil([&] { return window->LvCD->topLevelItemCount() == 3; }, 60000));
  EXPECT_FALSE(window->chkRWFlags->isChecked());
  EXPECT_TRUE(discCommandsEnabled(*window, true));
}

TEST(CdWindowTracks, TheTrayOpenedUnderAPlayingTrackDisablesTheDiscCommands) {
  auto window = openWindow(discs().plainDrive);
  const int drive = discs().plainDrive;
  ASSERT_TRUE(discCommandsEnabled(*window, true));
  window->CmdPlay->click();
  ASSERT_NE(window->CDStream, 0u);
  ASSERT_TRUE(window->filetimer->isActive());
  // Forced out under the stream: its read error may empty the list before
  // the status timer sees the open door.
  ASSERT_TRUE(varelune::cdrom::setDoorLocked(drive, false));
  ASSERT_TRUE(varelune::cdrom::setTrayOpen(drive, true));
  EXPECT_TRUE(waitUntil([&] { return window->LvCD->topLevelItemCount() == 0; }, 60000));
  // Within a tick of the status timer; the limit only catches a hang.
  EXPECT_TRUE(waitUntil([&] { return discCommandsEnabled(*window, false); }, 60000));
  window->filetimer_Timer();
  EXPECT_TRUE(discCommandsEnabled(*window, false));

  ASSERT_TRUE(varelune::cdrom::setTrayOpen(drive, false));
  EXPECT_TRUE(waitUntil([&] { return window->LvCD->topLevelItemCount() == 3; }, 60000));
  EXPECT_TRUE(discCommandsEnabled(*window, true));
  window->CmdStop->click();
}

TEST(CdWindowTracks, StoppedPlayerShowsTheBareCaptionAndPositionZero) {
  auto window = openWindow(discs().plainDrive);
  window->filetimer_Timer();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Varelune 2005"));
  EXPECT_EQ(window->Vel1->value(), 0);
}

}  // namespace
