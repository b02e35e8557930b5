#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "cdwindow/cdwindowparts.h"
#include "cdwindow/disclookup.h"
#include "cdwindow/ripdriver.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace varelune {
class cMACAudioSimple;
}

namespace varelune::cdwindow {

class BassRipAudio;

// The lookup and the rip of the CD window: the options page Frm2 with its
// controls, the lookup control FREEDB with the two lookup buttons, the two
// start buttons with their brackets, and the window's APE codec wrapper.
class CdRipPart final : public QObject, public CdWindowPart {
  Q_OBJECT

 public:
  CdRipPart(QFrame *page, CdWindowState &state, const RipSite &site);
  ~CdRipPart() override;

  void formLoad() override;
  void formUnload() override;
  void trackListChanged() override;
  bool busy() const override { return lookupRunning_; }

  // The options page.
  void ComCodeSet_Click();
  void MP3Mode1_Click();
  void MP3Mode2_Click();
  void ChkID3_Click();
  void CmdFile_Click();
  // The lookup.
  void lstInterfaces_Click();
  void CmdLoadServers_Click();
  void CmdFreeDB_Click();
  // The rips and their brackets.
  void CmdConvert_Click();
  void CmdConvertWma_Click();
  void LockRipControls();
  void RipCancelled();
  void RipFinished();
  void m_cMACAudio_Progress(float nPercentDone, bool &bCancel);

  const LookupControl &lookupControl() const { return FREEDB; }
  // A selection from code runs the box's handler, as the user's pick does.
  void selectEntry(QComboBox *box, int index);

  // Controls of the options page, by their designed names.
  QComboBox *ComCodeSet = nullptr;
  QRadioButton *MP3Mode1 = nullptr;
  QRadioButton *MP3Mode2 = nullptr;
  QComboBox *ComWav0 = nullptr;
  QComboBox *ComWav4 = nullptr;
  QComboBox *ComWav3 = nullptr;
  QComboBox *ComWav = nullptr;
  QComboBox *ComWav1 = nullptr;
  QComboBox *ComWav2 = nullptr;
  QCheckBox *ChkCopyright = nullptr;
  QCheckBox *ChkOriginal = nullptr;
  QCheckBox *ChkCRC = nullptr;
  QLineEdit *FilePath = nullptr;
  QPushButton *CmdFile = nullptr;
  QCheckBox *ChkID3 = nullptr;
  QLineEdit *txtTitre = nullptr;
  QLineEdit *txtArtiste = nullptr;
  QLineEdit *txtAlbum = nullptr;
  QLineEdit *txtAnnee = nullptr;
  QComboBox *cmbGenra = nullptr;
  QLineEdit *txtCommentaire = nullptr;

  // The window's APE codec wrapper, which only the rip uses.
  std::unique_ptr<cMACAudioSimple> m_cMACAudio;

 private:
  class Observer;
  class LookupView;

  void createControls();
  void createLabels();
  void createLookupSite();
  void wireHandlers();
  void fillList(QComboBox *box, RipOptionList list);
  void setTagFieldsEnabled(bool enabled);
  void setOptionControlsEnabled(bool enabled);
  void unlockRipControls();
  // The first checks of both rips: the folder box trimmed, a folder that
  // is there (made when missing, one level); false after the message box.
  bool checkOutputFolder();
  void dropTrailingSeparator();
  RipRequest ripRequest() const;
  RipOptions ripOptions() const;
  LookupSettings lookupSettings() const;
  void endRip(QPushButton *button, RipOutcome outcome);
  void notice(const QString &message) const;

  QFrame *page_;
  CdWindowState &state_;
  const RipSite site_;
  LookupControl FREEDB;
  // A lookup button's work is running: the control pumps events while it
  // waits for the server or shows its dialogs, and neither a second lookup
  // nor a rip nor the folder chooser may start meanwhile.
  bool lookupRunning_ = false;
  // Counts the track list's changes: a lookup's answer is for one list.
  std::uint64_t trackListGeneration_ = 0;
  // The tag boxes the last lookup filled and nobody changed since; they are
  // emptied with the list they were for.
  std::vector<QLineEdit *> boxesOfTheLookup_;
  bool fillingTagBoxes_ = false;  // the lookup is writing them
  // The boxes a lookup fills: artist, album, year and comment.
  std::vector<QLineEdit *> lookedUpTagBoxes() const;
  void tagBoxEdited(QLineEdit *box);
  std::unique_ptr<BassRipAudio> audio_;
};

}  // namespace varelune::cdwindow
