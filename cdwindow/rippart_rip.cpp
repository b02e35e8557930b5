// The two start buttons, the rip brackets and the progress shown while the
// APE compression blocks the window.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "cdwindow/ripaudio.h"
#include "cdwindow/rippart.h"
#include "common/genres.h"
#include "common/modbass.h"
#include "common/outputfolder.h"
#include "common/runevents.h"
#include "controls/xp_progressbar.h"
#include "platform/shell/messagebox.h"

namespace varelune::cdwindow {

namespace {

// BASS_CD_Door actions: kDoorLock is sent when a rip locks the page and kDoorUnlock when the
// controls are unlocked again.
constexpr DWORD kDoorLock = 2;
constexpr DWORD kDoorUnlock = 3;

// The two captions of a start button. The caption is the only running/stop state; the click
// handlers and Observer::stopAsked compare the button's text against it.
QString running() {
  return QString::fromUtf8("停 止");
}
QString idle() {
  return QString::fromUtf8("轉 換");
}

}  // namespace

// What the rip shows in the window while it runs.
class CdRipPart::Observer final : public RipObserver {
 public:
  // Built on the stack of a click handler and used for the whole blocking rip. It holds a
  // reference to the part and a pointer to the button, so it must not outlive that call.
  Observer(CdRipPart &part, QPushButton *button) : part_(part), button_(button) {}
  void notice(const QString &message) override { part_.notice(message); }
  void setProgressBar(int value) override { part_.site_.EncProg->setValue(value); }
  void setProgressLabel(const QString &text) override { part_.site_.LabCD[15]->setText(text); }
  // Pumping events lets a second click on the button reach its click handler during the rip. That
  // click changes the caption that stopAsked reads.
  void pumpMessages() override { pumpRunEvents(); }
  // A click during the rip turns the caption back to "轉 換".
  bool stopAsked() override { return button_->text() == idle(); }
  void ripStreamChanged(std::uint32_t stream) override { part_.state_.setCurrentStream(stream); }

 private:
  CdRipPart &part_;
  QPushButton *button_;
};

// The trimmed path is written back to FilePath, so the folder that makeOutputFolder makes is the
// same text that ripRequest reads later. On failure a modal error box is shown, the window is
// reactivated and no rip starts.
bool CdRipPart::checkOutputFolder() {
  FilePath->setText(FilePath->text().trimmed());
  if (makeOutputFolder(FilePath->text())) return true;
  showMessageBox({QString::fromUtf8("目標路徑錯誤，請先指定一個儲存音樂的路徑！"),
                  QStringLiteral("Varelune 2005"), MessageButtons::Ok, MessageIcon::Error},
                 site_.window);
  site_.window->activateWindow();
  return false;
}

// Example: "D:/Music/" becomes "D:/Music" and "/" stays; "D:/Music//" loses only one, leaving
// "D:/Music/".
void CdRipPart::dropTrailingSeparator() {
  // One trailing separator goes; a root folder keeps its "/".
  const QString folder = FilePath->text();
  if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) FilePath->setText(folder.chopped(1));
}

// A snapshot of the page taken as the rip starts, after the controls are locked, so nothing
// changes under it.
RipRequest CdRipPart::ripRequest() const {
  RipRequest request;
  request.folder = FilePath->text();
  request.drive = site_.CDDrive->currentIndex();
  request.options = ripOptions();
  request.tags.write = ChkID3->isChecked();
  request.tags.title = txtTitre->text();
  request.tags.artist = txtArtiste->text();
  request.tags.album = txtAlbum->text();
  request.tags.year = txtAnnee->text();
  request.tags.comment = txtCommentaire->text();
  request.tags.genre = GenreIndex(cmbGenra->currentText());
  for (const TrackListItem &item : state_.trackItems())
    request.tracks.push_back({item.row + 1, item.track, item.ticked, item.text});
  return request;
}

void CdRipPart::CmdConvert_Click() {
  // A click while the caption is running() is the stop request. The caption goes back to idle(),
  // and the rip, still running inside the earlier click's call, sees the change through stopAsked.
  if (site_.CmdConvert->text() == running()) {
    site_.CmdConvert->setText(idle());
    return;
  }
  // These checks run before anything is locked, so a refused start leaves the page as it was.
  // Example: a list of three unticked items gives the second notice.
  if (!checkOutputFolder()) return;
  const std::vector<TrackListItem> items = state_.trackItems();
  if (items.empty()) {
    notice(QString::fromUtf8("很抱歉，清單並沒有音樂可供轉換！"));
    return;
  }
  if (std::none_of(items.begin(), items.end(), [](const TrackListItem &i) { return i.ticked; })) {
    notice(QString::fromUtf8("很抱歉，您尚未勾選您所要轉換的歌曲或是清單中並無歌曲可供轉換！"));
    return;
  }
  notice(QString::fromUtf8("正在轉換音樂中，請稍後...轉換時請勿強行中斷程式的運作！"));
  // The separator is dropped and the running caption set before the request is built, so
  // ripRequest reads the final path.
  LockRipControls();
  dropTrailingSeparator();
  site_.CmdConvert->setText(running());
  Observer observer(*this, site_.CmdConvert);
  // ripTracks blocks until the rip ends; endRip then unlocks according to the outcome and restores
  // the caption.
  endRip(site_.CmdConvert, ripTracks(ripRequest(), *audio_, *audio_, observer));
}

void CdRipPart::CmdConvertWma_Click() {
  if (site_.CmdConvertWma->text() == running()) {
    site_.CmdConvertWma->setText(idle());
    return;
  }
  if (!checkOutputFolder()) return;
  LockRipControls();
  notice(QString::fromUtf8("Varelune 2005 正在轉換音樂中...請稍後 ..."));
  // Lets the notice and the locked controls paint before the blocking rip begins.
  QCoreApplication::processEvents();
  dropTrailingSeparator();
  site_.CmdConvertWma->setText(running());
  Observer observer(*this, site_.CmdConvertWma);
  endRip(site_.CmdConvertWma, ripTracksToWma(ripRequest(), *audio_, *audio_, observer));
}

// Cancelled and Finished each show their notice and then unlock; any other outcome unlocks without
// a notice.
void CdRipPart::endRip(QPushButton *button, RipOutcome outcome) {
  if (outcome == RipOutcome::Cancelled)
    RipCancelled();
  else if (outcome == RipOutcome::Finished)
    RipFinished();
  else
    unlockRipControls();
  // Resets the progress label to "0 %" and the caption to idle(), ready for the next click.
  site_.LabCD[15]->setText(QStringLiteral("0 %"));
  button->setText(idle());
}

void CdRipPart::setOptionControlsEnabled(bool enabled) {
  for (QWidget *w : std::initializer_list<QWidget *>{
           ComCodeSet, MP3Mode1, MP3Mode2, ComWav, ComWav0, ComWav1, ComWav2, ComWav3, ComWav4,
           ChkCopyright, ChkOriginal, ChkCRC, FilePath, CmdFile})
    w->setEnabled(enabled);
}

void CdRipPart::LockRipControls() {
  // The player's stop: playback, track icons and spectrum; then the door.
  state_.stopPlayback();
  // The door is touched only when the BASS libraries are loaded; state_.driveNumber() is passed as
  // the drive.
  if (bassLibrariesLoaded())
    bass().BASS_CD_Door(static_cast<DWORD>(state_.driveNumber()), kDoorLock);
  // Labels 1 to 13 are disabled. LabCD[15], the progress label, stays live for the Observer and
  // the progress handler.
  for (int n = 1; n <= 13; ++n) site_.LabCD[static_cast<size_t>(n)]->setEnabled(false);
  setOptionControlsEnabled(false);
  state_.lockInputs();
  ChkID3->setEnabled(false);
  setTagFieldsEnabled(false);
}

void CdRipPart::unlockRipControls() {
  // Only LabCD[1], LabCD[7], the folder controls and ComCodeSet are enabled here. The other option
  // controls are not re-enabled here; ComCodeSet_Click is called after ComCodeSet is enabled.
  site_.LabCD[1]->setEnabled(true);
  site_.LabCD[7]->setEnabled(true);
  FilePath->setEnabled(true);
  CmdFile->setEnabled(true);
  ComCodeSet->setEnabled(true);
  ComCodeSet_Click();
  // The tag fields follow the tick again.
  ChkID3_Click();
  state_.unlockInputs();
  if (bassLibrariesLoaded())
    bass().BASS_CD_Door(static_cast<DWORD>(state_.driveNumber()), kDoorUnlock);
}

void CdRipPart::RipCancelled() {
  notice(QString::fromUtf8("CD 音軌轉換被使用者中止！"));
  unlockRipControls();
}

void CdRipPart::RipFinished() {
  notice(QString::fromUtf8("CD 音軌轉換成功，您可以開啟轉換後的檔案並聆聽轉換後的效果！"));
  unlockRipControls();
}

// nPercentDone is the fraction done. Example: 0.4567 gives x = 45.67, the label "45.7 %" and the
// bar value 46. The cancel flag is left untouched, so this handler never stops the compression.
void CdRipPart::m_cMACAudio_Progress(float nPercentDone, bool &) {
  const double x = static_cast<double>(nPercentDone) * 100.0;
  site_.LabCD[15]->setText(QString::number(x, 'f', 1) + QStringLiteral(" %"));
  site_.EncProg->setValue(static_cast<int>(std::nearbyint(x)));
  // No event loop runs while the compression blocks.
  site_.LabCD[15]->repaint();
}

}  // namespace varelune::cdwindow
