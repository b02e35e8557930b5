#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <vector>

#include "cdwindow/cdwindowparts.h"
#include "common/modbass.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace varelune::controls {
class XP_ProgressBar;
class velSlider;
}  // namespace varelune::controls

namespace varelune::cdwindow {

// The CD window's two small images: 1 a track, 2 the track being played.
class CdImageList : public QObject {
 public:
  using QObject::QObject;
  QIcon ListImage(int index) const;
};

// The CD window: drives, track list, status timer and player. The
// equaliser and spectrum, the lookup and the rip are parts of their own
// (cdwindowparts.h), created in createParts().
class frmConvert : public QDialog, public varelune::CDSyncReceiver, public CdWindowState {
  Q_OBJECT

 public:
  frmConvert();
  ~frmConvert() override;

  void Form_Load();
  void Form_Unload(bool &cancel);
  void CDDrive_Click();
  void filetimer_Timer();
  void TabMain_Click();
  void CmdSelectAll_Click();
  void CmdQuit_Click();
  void CDError();
  static QString FormatTime(int sec);

  // The player.
  void PlayCDTrack(int Track);
  void PlayNextTrack();
  void CmdPlay_Click();
  void CmdPrevTrk_Click();
  void CmdPauRes_Click();
  void CmdStop_Click();
  void CmdNextTrk_Click();
  void LvCD_DblClick();
  void Vel1_MouseDown();
  void Vel1_MouseUp(int Shift);
  void Vel2_ValueChanged();
  void Vel3_ValueChanged();

  // CDSyncReceiver: a notice of a stream that is no longer CDStream is
  // stale (stopped, or replaced by another track) and ignored.
  void PlayNextTrack(DWORD channel) override;
  void CDError(DWORD channel) override;

  // CdWindowState
  int driveNumber() const override { return CDDriveNo; }
  DWORD currentStream() const override { return CDStream; }
  void setCurrentStream(DWORD stream) override { CDStream = stream; }
  int currentTrack() const override { return CDTrack; }
  std::vector<TrackListItem> trackItems() const override;
  void setTrackText(int row, const QString &text) override;
  void stopPlayback() override { CmdStop_Click(); }
  void SetTrackIcons(const QString &which) override;
  void lockInputs() override;
  void unlockInputs() override;

  // Sets a drop-down list's selection from code and runs its handler, as
  // the user's choice does, also when the index stays.
  void selectEntry(QComboBox *box, int index);
  // The designed track numbers of the list, in list order.
  std::vector<int> listedTracks() const;

  int CDDriveNo = 0;
  DWORD CDStream = 0;
  int CDTrack = 0;

  // Controls, by their designed names.
  QWidget *Picture1 = nullptr;
  QLabel *Label1 = nullptr;
  QLabel *Label2 = nullptr;
  QLabel *Image1 = nullptr;
  QFrame *Line1 = nullptr;
  QTabBar *TabMain = nullptr;
  QFrame *Frm1 = nullptr;
  QFrame *Frm2 = nullptr;
  // LabCD(0), LabCD(14), LabCD(15) belong to the shell; the rip's options
  // page fills LabCD(1) to LabCD(13).
  std::array<QLabel *, 16> LabCD{};
  QComboBox *CDDrive = nullptr;
  QTreeWidget *LvCD = nullptr;
  CdImageList *ImageList1 = nullptr;
  QPushButton *CmdPrevTrk = nullptr;
  QPushButton *CmdPlay = nullptr;
  QPushButton *CmdPauRes = nullptr;
  QPushButton *CmdStop = nullptr;
  QPushButton *CmdNextTrk = nullptr;
  QPushButton *CmdSelectAll = nullptr;
  controls::velSlider *Vel1 = nullptr;
  controls::velSlider *Vel2 = nullptr;
  controls::velSlider *Vel3 = nullptr;
  QTimer *filetimer = nullptr;
  QPushButton *CmdLoadServers = nullptr;
  QPushButton *CmdFreeDB = nullptr;
  QPushButton *CmdConvert = nullptr;
  QPushButton *CmdConvertWma = nullptr;
  QPushButton *CmdQuit = nullptr;
  controls::XP_ProgressBar *EncProg = nullptr;
  QLineEdit *txtServer = nullptr;
  QLineEdit *txtEmail = nullptr;
  QComboBox *lstInterfaces = nullptr;
  QCheckBox *chkFuzzy = nullptr;
  QCheckBox *chkRWFlags = nullptr;

 protected:
  // The window closes only through CmdQuit: the close box, Alt+F4 and Esc
  // do nothing.
  void closeEvent(QCloseEvent *event) override;
  void reject() override;

 private:
  void createControls();
  void createHeader();
  void createTrackPage();
  void createCommands();
  void createLookupSettings();
  void createSliders();
  void applyColours();
  void wireHandlers();
  void createParts();
  void addPart(std::unique_ptr<CdWindowPart> part);
  template <typename Event>
  void tellParts(Event event) {
    for (auto &part : parts_) event(*part);
  }
  bool partBusy() const;
  // A command's handler as its control calls it: nothing while a part is
  // busy (held user input never gets here, a screen reader's press does).
  template <typename Handler>
  auto unlessPartBusy(Handler handler) {
    return [this, handler] {
      if (!partBusy()) handler();
    };
  }
  // CmdLoadServers, CmdFreeDB and both start buttons, always together.
  void setDiscCommandsEnabled(bool enabled);
  void emptyTrackList();
  // CDStream = 0 once the stream is stopped or freed.
  void forgetStream();
  // What a rip's brackets switch off and on of the shell.
  std::vector<QWidget *> ripLockedInputs() const;
  QTreeWidgetItem *itemOfTrack(int track) const;

  std::vector<std::unique_ptr<CdWindowPart>> parts_;
  bool unloading_ = false;
  bool positionDragging_ = false;
  // Whether a track start locked the door of CDDriveNo and nothing has
  // unlocked it since.
  bool doorLocked_ = false;
};

}  // namespace varelune::cdwindow
