// The CD player: one track of the chosen drive at a time, the five buttons,
// a double click on a track and the three sliders.
#include <QCoreApplication>
#include <QTreeWidget>

#include "cdwindow/cdtracktime.h"
#include "cdwindow/frmconvert.h"
#include "controls/velslider.h"

namespace varelune::cdwindow {

namespace {

constexpr DWORD kPlayFlags = 0x50000;  // auto-free, free the drive's older stream
constexpr DWORD kEndSync = 0x80000002;
constexpr DWORD kCdErrorSync = 0x800003E8;
// The end of an attribute slide; the player slides none, so it stays quiet.
constexpr DWORD kSlideSync = 0x80000005;
constexpr DWORD kLock = 2;
constexpr DWORD kUnlock = 3;

}  // namespace

void frmConvert::PlayCDTrack(int Track) {
  if (!varelune::bassLibrariesLoaded()) return;
  const auto &bass = varelune::bass();
  bass.BASS_ChannelStop(CDStream);
  CDStream = bass.BASS_CD_StreamCreate(DWORD(CDDriveNo), DWORD(Track), kPlayFlags);
  if (CDStream == 0) return;
  // A new stream takes the balance slider as well as the volume.
  bass.BASS_ChannelSetAttributes(CDStream, -1, std::abs(Vel2->value()), Vel3->value());
  bass.BASS_ChannelPlay(CDStream, TRUE);
  varelune::SetChannelSync(CDStream, kEndSync, 0, &varelune::TrackEndSync,
                           static_cast<DWORD>(Track));
  varelune::SetChannelSync(CDStream, kCdErrorSync, 0, &varelune::CDErrorSync, 0);
  varelune::SetChannelSync(CDStream, kSlideSync, 0, &varelune::TrackEndSync,
                           static_cast<DWORD>(Track));
  if (QTreeWidgetItem *item = itemOfTrack(Track)) {
    LvCD->setCurrentItem(item);
    item->setSelected(true);
  }
  CDTrack = Track;
  bass.BASS_CD_Door(DWORD(CDDriveNo), kLock);
  doorLocked_ = true;
  tellParts([&](auto &part) { part.streamStarted(CDStream, Track); });
  SetTrackIcons(QStringLiteral("play1"));
  SetTrackIcons(QStringLiteral("play2"));
}

void frmConvert::SetTrackIcons(const QString &which) {
  if (which == QStringLiteral("play1")) {
    // Handlers may run inside the pumping: the count is read every time.
    for (int row = 0; row < LvCD->topLevelItemCount(); ++row) {
      LvCD->topLevelItem(row)->setIcon(0, ImageList1->ListImage(1));
      QCoreApplication::processEvents();
    }
  } else if (which == QStringLiteral("play2")) {
    if (QTreeWidgetItem *item = LvCD->currentItem()) item->setIcon(0, ImageList1->ListImage(2));
  }
}

void frmConvert::PlayNextTrack() {
  CDTrack = nextTrack(listedTracks(), CDTrack);
  PlayCDTrack(CDTrack);
  tellParts([](auto &part) { part.displayCleared(); });
}

void frmConvert::forgetStream() {
  // The stopped stream is freed (auto-free); a notice of it still on its way
  // to this thread then names another stream than CDStream and is dropped.
  CDStream = 0;
}

void frmConvert::PlayNextTrack(DWORD channel) {
  if (channel == CDStream && channel != 0) PlayNextTrack();
}

void frmConvert::CmdPlay_Click() {
  PlayCDTrack(CDTrack);
}

void frmConvert::LvCD_DblClick() {
  if (const QTreeWidgetItem *item = LvCD->currentItem())
    PlayCDTrack(item->data(0, Qt::UserRole).toInt());
}

void frmConvert::CmdNextTrk_Click() {
  PlayNextTrack();
}

void frmConvert::CmdPrevTrk_Click() {
  CDTrack = previousTrack(listedTracks(), CDTrack);
  PlayCDTrack(CDTrack);
  tellParts([](auto &part) { part.displayCleared(); });
}

void frmConvert::CmdPauRes_Click() {
  if (varelune::bassLibrariesLoaded()) {
    const auto &bass = varelune::bass();
    if (bass.BASS_ChannelIsActive(CDStream) == BASS_ACTIVE_PAUSED)
      bass.BASS_ChannelPlay(CDStream, FALSE);
    else
      bass.BASS_ChannelPause(CDStream);
  }
  tellParts([](auto &part) { part.displayCleared(); });
}

void frmConvert::CmdStop_Click() {
  if (varelune::bassLibrariesLoaded()) varelune::bass().BASS_ChannelStop(CDStream);
  forgetStream();
  SetTrackIcons(QStringLiteral("play1"));
  tellParts([](auto &part) { part.playbackStopped(); });
  if (varelune::bassLibrariesLoaded()) varelune::bass().BASS_CD_Door(DWORD(CDDriveNo), kUnlock);
  doorLocked_ = false;
}

void frmConvert::Vel1_MouseDown() {
  positionDragging_ = true;
}

void frmConvert::Vel1_MouseUp(int) {
  positionDragging_ = false;
  if (!varelune::bassLibrariesLoaded() || CDStream == 0) return;
  const QWORD length = varelune::bass().BASS_StreamGetLength(CDStream);
  if (length == BASS_QWORD_ERROR) return;
  varelune::SetChannelPosition(CDStream, DWORD(seekBytes(Vel1->value(), length)));
}

void frmConvert::Vel2_ValueChanged() {
  if (varelune::bassLibrariesLoaded())
    varelune::bass().BASS_ChannelSetAttributes(CDStream, -1, std::abs(Vel2->value()), -101);
}

void frmConvert::Vel3_ValueChanged() {
  if (varelune::bassLibrariesLoaded())
    varelune::bass().BASS_ChannelSetAttributes(CDStream, -1, -1, Vel3->value());
}

}  // namespace varelune::cdwindow
