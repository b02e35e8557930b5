// The drive's track list, the status timer and a disc pulled out while
// playing.
#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

#include "cdwindow/cdtracktime.h"
#include "cdwindow/frmconvert.h"
#include "common/tray.h"
#include "controls/liststriping.h"
#include "controls/velslider.h"

namespace varelune::cdwindow {

QString frmConvert::FormatTime(int sec) {
  return varelune::cdwindow::FormatTime(sec);
}

void frmConvert::CDDrive_Click() {
  const int chosen = CDDrive->currentIndex();
  if (chosen < 0) return;
  const int drive = CDDrive->itemData(chosen).toInt();
  // The player and the door lock belong to the drive chosen so far: another
  // drive stops the old disc and releases its door, as the stop button does.
  if (drive != CDDriveNo && (CDStream != 0 || doorLocked_)) CmdStop_Click();
  CDDriveNo = drive;
  emptyTrackList();
  if (!varelune::bassLibrariesLoaded()) return;
  const auto &bass = varelune::bass();
  const DWORD tracks = bass.BASS_CD_GetTracks(DWORD(chosen));
  // The error value means no disc, as below 1 does.
  for (DWORD t = 0; tracks != BASS_DWORD_ERROR && t < tracks; ++t) {
    const DWORD length = bass.BASS_CD_GetTrackLength(DWORD(chosen), t);
    if (length == BASS_DWORD_ERROR) continue;
    // A data track is left out; every item keeps its own track number, so
    // the list stays in track order whatever comes first.
    auto *item = new QTreeWidgetItem(LvCD);
    item->setText(0, trackItemText(int(t)));
    item->setIcon(0, ImageList1->ListImage(1));
    item->setData(0, Qt::UserRole, int(t));
    item->setText(1, trackTimeText(length));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(0, Qt::Unchecked);
  }
  // Play starts with a listed track: on a disc whose first track is data,
  // track 0 is not one.
  const std::vector<int> listed = listedTracks();
  if (!listed.empty() && !itemOfTrack(CDTrack)) CDTrack = listed.front();
  controls::StripeListRows(LvCD, 0xEEF4FE, 0xFAFAFE);
  setDiscCommandsEnabled(true);
  tellParts([](auto &part) { part.trackListChanged(); });
}

void frmConvert::emptyTrackList() {
  const bool had = LvCD->topLevelItemCount() > 0;
  LvCD->clear();
  if (had) tellParts([](auto &part) { part.trackListChanged(); });
}

void frmConvert::filetimer_Timer() {
  if (!varelune::bassLibrariesLoaded()) return;
  const auto &bass = varelune::bass();
  chkRWFlags->setChecked(bass.BASS_CD_DoorIsOpen(DWORD(CDDriveNo)) != 0);
  const bool open = chkRWFlags->isChecked();
  if (!open && LvCD->topLevelItemCount() == 0) {
    CDDrive_Click();
  } else if (open && LvCD->topLevelItemCount() > 0) {
    bass.BASS_ChannelStop(CDStream);
    forgetStream();
    tellParts([](auto &part) { part.streamFreed(); });
    emptyTrackList();
  }
  // An open door leaves nothing to look up or rip, also when a read error
  // emptied the list before this tick saw the door.
  if (open) setDiscCommandsEnabled(false);
  if (bass.BASS_ChannelIsActive(CDStream) == BASS_ACTIVE_STOPPED) {
    Vel1->setValue(0);
    setWindowTitle(kCaption);
    return;
  }
  const QWORD length = bass.BASS_StreamGetLength(CDStream);
  const QWORD position = bass.BASS_ChannelGetPosition(CDStream);
  // The user's drag of the position slider is left alone.
  if (!positionDragging_) Vel1->setValue(positionSliderValue(position, length, Vel1->max()));
  const QTreeWidgetItem *selected = LvCD->currentItem();
  setWindowTitle(playingCaption(selected ? selected->text(0) : QString(),
                                varelune::BytesToSeconds(CDStream, DWORD(position)),
                                varelune::BytesToSeconds(CDStream, DWORD(length))));
}

void frmConvert::CDError() {
  if (varelune::bassLibrariesLoaded()) {
    varelune::bass().BASS_ChannelStop(CDStream);
    varelune::bass().BASS_StreamFree(CDStream);
  }
  forgetStream();
  tellParts([](auto &part) { part.streamFreed(); });
  varelune::ShowTrayBalloon(
      QStringLiteral("光碟機在播放音樂時被強制退出，請勿再播放時突然退出光碟片！"), kCaption);
  emptyTrackList();
  Vel1->setValue(0);
}

void frmConvert::CDError(DWORD channel) {
  if (channel == CDStream && channel != 0) CDError();
}

}  // namespace varelune::cdwindow
