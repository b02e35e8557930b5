#pragma once

// The seam between the CD window's shell (drives, track list, player) and
// the parts that sit on its pages: the equaliser and spectrum on the track
// page, the lookup and rip on the options page. Each part is a class of its
// own, created once by the window with the page it sits on and the state
// below; the shell tells every part what happens through CdWindowPart.

#include <QString>

#include <span>
#include <vector>

#include "platform/audio/bass.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace varelune::controls {
class XP_ProgressBar;
}

namespace varelune::cdwindow {

// One item of the track list LvCD.
struct TrackListItem {
  int row = 0;    // 0-based position in the list
  int track = 0;  // 0-based track number on the disc (the item's Tag)
  QString text;   // the name, also the rip's output name
  bool ticked = false;
};

// What a part reads of the shell and asks of it; window thread only.
class CdWindowState {
 public:
  virtual ~CdWindowState() = default;
  // CDDriveNo: the audio library's number of the chosen drive.
  virtual int driveNumber() const = 0;
  // CDStream: the playing stream; 0 before the first play and once it is
  // stopped or freed.
  virtual DWORD currentStream() const = 0;
  // A rip's read stream stands as CDStream while it reads, so that the
  // shell's read-error notice knows it; 0 once the rip let it go.
  virtual void setCurrentStream(DWORD stream) = 0;
  // CDTrack: the 0-based number of the last track started.
  virtual int currentTrack() const = 0;
  virtual std::vector<TrackListItem> trackItems() const = 0;
  // Out of range rows are ignored.
  virtual void setTrackText(int row, const QString &text) = 0;
  // The player's stop button (CmdStop_Click): stop, icons reset, spectrum
  // off and cleared, door unlocked.
  virtual void stopPlayback() = 0;
  // SetTrackIcons("play1") / ("play2").
  virtual void SetTrackIcons(const QString &which) = 0;
  // A rip's brackets: the shell's own inputs (drive box, track page,
  // sliders, lookup buttons, select-all, quit) off or on again, and every
  // part told through inputsLocked. The door and the rip's own controls
  // are the rip's to handle.
  virtual void lockInputs() = 0;
  virtual void unlockInputs() = 0;
};

// The shell's controls the lookup and the rip answer and drive: the two
// lookup and two start buttons, the lookup settings, the progress bar and
// label, and LabCD, whose entries 1 to 13 the rip's options page makes.
struct RipSite {
  QWidget *window = nullptr;  // owns the lookup control's site and the message boxes
  QComboBox *CDDrive = nullptr;
  QPushButton *CmdLoadServers = nullptr;
  QPushButton *CmdFreeDB = nullptr;
  QPushButton *CmdConvert = nullptr;
  QPushButton *CmdConvertWma = nullptr;
  controls::XP_ProgressBar *EncProg = nullptr;
  QLineEdit *txtServer = nullptr;
  QLineEdit *txtEmail = nullptr;
  QComboBox *lstInterfaces = nullptr;
  QCheckBox *chkFuzzy = nullptr;
  std::span<QLabel *> LabCD;
};

// What the shell tells its parts, on the window thread. Every event has an
// empty default, so a part overrides only what it uses.
class CdWindowPart {
 public:
  virtual ~CdWindowPart() = default;
  // Form_Load, after the drive list and the first track list: the part's
  // boxes go to their first entries and run their handlers.
  virtual void formLoad() {}
  // PlayCDTrack made and started a stream of track: effects go on it and
  // the spectrum starts.
  virtual void streamStarted(DWORD stream, int track) {
    (void)stream;
    (void)track;
  }
  // Stop, quit or a rip: the spectrum is off and cleared.
  virtual void playbackStopped() {}
  // Pause/resume, next and previous clear the spectrum box.
  virtual void displayCleared() {}
  // The playing stream is gone without a stop (read error, door opened).
  virtual void streamFreed() {}
  // LvCD was emptied or filled again.
  virtual void trackListChanged() {}
  // lockInputs / unlockInputs.
  virtual void inputsLocked(bool locked) { (void)locked; }
  // The window unloads (the quit button); the part lets go of what it holds.
  virtual void formUnload() {}
  // The part's handler waits inside itself (a lookup for its server or its
  // dialogs) while events still run: the shell's commands do nothing then.
  virtual bool busy() const { return false; }
};

}  // namespace varelune::cdwindow
