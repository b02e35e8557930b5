// The CD window: construction, wiring, load and unload, tabs, select-all
// and quit. The drive and track list are in frmconvert_tracks.cpp, the
// player in frmconvert_player.cpp.
#include "cdwindow/frmconvert.h"
#include "cdwindow/rippart.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPixmapCache>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include "cdwindow/cdtracktime.h"
#include "controls/velslider.h"
#include "platform/shell/programfolder.h"

// The parts of the window.
#include "cdwindow/cdequaliser.h"
#include "cdwindow/cdspectrum.h"

using varelune::controls::velSlider;

namespace varelune::cdwindow {

// The controls must exist before handlers connect to them and before the parts are handed them.
frmConvert::frmConvert() : QDialog(nullptr) {
  setObjectName(QStringLiteral("frmConvert"));
  createControls();
  wireHandlers();
  createParts();
}

frmConvert::~frmConvert() {
  // Cleared only when this window is still the registered receiver.
  if (varelune::cdSyncReceiver() == this) varelune::setCDSyncReceiver(nullptr);
  // What the style cached for this window's icons and palettes is keyed to
  // them and can never be found again: each opening would otherwise leave
  // its pictures in the process-wide cache.
  QPixmapCache::clear();
}

void frmConvert::createParts() {
  // Each part of the window is created here, with the page it sits on.
  addPart(std::make_unique<CdRipPart>(
      Frm2, *this,
      RipSite{this, CDDrive, CmdLoadServers, CmdFreeDB, CmdConvert, CmdConvertWma, EncProg,
              txtServer, txtEmail, lstInterfaces, chkFuzzy, LabCD}));
  addPart(std::make_unique<CdEqualiserPart>(Frm1, *this));
  addPart(std::make_unique<CdSpectrumPart>(Frm1, *this));
}

void frmConvert::addPart(std::unique_ptr<CdWindowPart> part) {
  // A null part is dropped.
  if (part) parts_.push_back(std::move(part));
}

bool frmConvert::partBusy() const {
  // Any one busy part makes every command wrapped by unlessPartBusy do nothing.
  for (const auto &part : parts_)
    if (part->busy()) return true;
  return false;
}

void frmConvert::wireHandlers() {
  // A user's pick comes through activated; a pick from code through selectEntry.
  connect(CDDrive, &QComboBox::activated, this, unlessPartBusy([this] { CDDrive_Click(); }));
  // The timer goes on: the list shows the drive as it is.
  connect(filetimer, &QTimer::timeout, this, &frmConvert::filetimer_Timer);
  connect(TabMain, &QTabBar::currentChanged, this, [this] { TabMain_Click(); });
  connect(CmdSelectAll, &QPushButton::clicked, this,
          unlessPartBusy([this] { CmdSelectAll_Click(); }));
  connect(CmdQuit, &QPushButton::clicked, this, unlessPartBusy([this] { CmdQuit_Click(); }));
  connect(CmdPrevTrk, &QPushButton::clicked, this, unlessPartBusy([this] { CmdPrevTrk_Click(); }));
  connect(CmdPlay, &QPushButton::clicked, this, unlessPartBusy([this] { CmdPlay_Click(); }));
  connect(CmdPauRes, &QPushButton::clicked, this, unlessPartBusy([this] { CmdPauRes_Click(); }));
  connect(CmdStop, &QPushButton::clicked, this, unlessPartBusy([this] { CmdStop_Click(); }));
  connect(CmdNextTrk, &QPushButton::clicked, this, unlessPartBusy([this] { CmdNextTrk_Click(); }));
  connect(LvCD, &QTreeWidget::itemDoubleClicked, this, unlessPartBusy([this] { LvCD_DblClick(); }));
  connect(Vel1, &velSlider::MouseDown, this, [this] { Vel1_MouseDown(); });
  connect(Vel1, &velSlider::MouseUp, this, &frmConvert::Vel1_MouseUp);
  connect(Vel2, &velSlider::ValueChanged, this, &frmConvert::Vel2_ValueChanged);
  connect(Vel3, &velSlider::ValueChanged, this, &frmConvert::Vel3_ValueChanged);
}

void frmConvert::selectEntry(QComboBox *box, int index) {
  {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
  }
  if (box == CDDrive) CDDrive_Click();
}

// Drives are numbered from 0 until the library returns no description; each entry carries the
// drive number as its data, with its letter counted from 'A'. The first drive is selected before
// the parts' formLoad, and the timer starts last.
void frmConvert::Form_Load() {
  // The encoders of the rip are started relative to the program's folder.
  QDir::setCurrent(varelune::programFolder());
  CDDrive->clear();
  if (varelune::bassLibrariesLoaded()) {
    const auto &bass = varelune::bass();
    for (DWORD drive = 0;; ++drive) {
      const char *description = bass.BASS_CD_GetDriveDescription(drive);
      if (!description) break;
      const QChar letter(65 + int(bass.BASS_CD_GetDriveLetter(drive)));
      CDDrive->addItem(letter + QStringLiteral(": ") + varelune::StringFromAnsiPointer(description),
                       int(drive));
    }
  }
  if (CDDrive->count() > 0) selectEntry(CDDrive, 0);
  tellParts([](auto &part) { part.formLoad(); });
  varelune::setCDSyncReceiver(this);
  filetimer->start();
}

void frmConvert::Form_Unload(bool &cancel) {
  // Nothing here cancels, so CmdQuit_Click always goes on.
  cancel = false;
  CmdStop_Click();
  filetimer->stop();
  tellParts([](auto &part) { part.formUnload(); });
  if (varelune::cdSyncReceiver() == this) varelune::setCDSyncReceiver(nullptr);
}

void frmConvert::TabMain_Click() {
  // Tab 0 shows Frm1; any other index shows Frm2.
  const bool first = TabMain->currentIndex() == 0;
  Frm1->setVisible(first);
  Frm2->setVisible(!first);
}

void frmConvert::CmdSelectAll_Click() {
  // The button's text decides: at "全 選" every item is ticked and the text becomes "全 否"; any other
  // text unticks them all and sets "全 選".
  const bool tick = CmdSelectAll->text() == QStringLiteral("全 選");
  for (int i = 0; i < LvCD->topLevelItemCount(); ++i)
    LvCD->topLevelItem(i)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
  CmdSelectAll->setText(tick ? QStringLiteral("全 否") : QStringLiteral("全 選"));
}

void frmConvert::CmdQuit_Click() {
  if (varelune::bassLibrariesLoaded()) {
    varelune::bass().BASS_CD_Door(DWORD(CDDriveNo), 3);
    varelune::bass().BASS_ChannelStop(CDStream);
  }
  // The stream is stopped and the parts told before unloading, and the door counts as unlocked
  // from here.
  doorLocked_ = false;
  forgetStream();
  tellParts([](auto &part) { part.playbackStopped(); });
  bool cancel = false;
  Form_Unload(cancel);
  if (cancel) return;
  // Set only after Form_Unload, so closeEvent and reject refuse a close or Escape until the quit
  // button has run.
  unloading_ = true;
  done(QDialog::Accepted);
}

void frmConvert::closeEvent(QCloseEvent *event) {
  if (unloading_)
    QDialog::closeEvent(event);
  else
    event->ignore();
}

void frmConvert::reject() {
  if (unloading_) QDialog::reject();
}

std::vector<TrackListItem> frmConvert::trackItems() const {
  std::vector<TrackListItem> items;
  for (int row = 0; row < LvCD->topLevelItemCount(); ++row) {
    const QTreeWidgetItem *item = LvCD->topLevelItem(row);
    // The track number is the item's UserRole data, the same tag that listedTracks and itemOfTrack
    // read.
    items.push_back({row, item->data(0, Qt::UserRole).toInt(), item->text(0),
                     item->checkState(0) == Qt::Checked});
  }
  return items;
}

void frmConvert::setTrackText(int row, const QString &text) {
  // An out-of-range row has no item and is ignored.
  if (QTreeWidgetItem *item = LvCD->topLevelItem(row)) item->setText(0, text);
}

std::vector<int> frmConvert::listedTracks() const {
  std::vector<int> tracks;
  for (int row = 0; row < LvCD->topLevelItemCount(); ++row)
    tracks.push_back(LvCD->topLevelItem(row)->data(0, Qt::UserRole).toInt());
  return tracks;
}

// The first item tagged with track, or null for a track that is not listed.
QTreeWidgetItem *frmConvert::itemOfTrack(int track) const {
  for (int row = 0; row < LvCD->topLevelItemCount(); ++row) {
    QTreeWidgetItem *item = LvCD->topLevelItem(row);
    if (item->data(0, Qt::UserRole).toInt() == track) return item;
  }
  return nullptr;
}

void frmConvert::setDiscCommandsEnabled(bool enabled) {
  for (QPushButton *b : {CmdLoadServers, CmdFreeDB, CmdConvert, CmdConvertWma})
    b->setEnabled(enabled);
}

std::vector<QWidget *> frmConvert::ripLockedInputs() const {
  // The track page Frm1 is disabled as a whole, and LabCD's first entry goes with it.
  return {LabCD[0], CDDrive, Frm1, CmdLoadServers, CmdFreeDB, CmdSelectAll, CmdQuit, chkFuzzy};
}

void frmConvert::lockInputs() {
  for (QWidget *w : ripLockedInputs()) w->setEnabled(false);
  // The sliders' own flag.
  for (velSlider *slider : {Vel1, Vel2, Vel3}) slider->setEnabled(false);
  tellParts([](auto &part) { part.inputsLocked(true); });
}

void frmConvert::unlockInputs() {
  for (QWidget *w : ripLockedInputs()) w->setEnabled(true);
  for (velSlider *slider : {Vel1, Vel2, Vel3}) slider->setEnabled(true);
  tellParts([](auto &part) { part.inputsLocked(false); });
}

}  // namespace varelune::cdwindow
