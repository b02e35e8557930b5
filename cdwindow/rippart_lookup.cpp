// The lookup buttons: the control gets the settings boxes' values and
// names the tracks and the tag boxes.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <algorithm>
#include <utility>

#include "cdwindow/rippart.h"
#include "cdwindow/tracknames.h"
#include "common/modbass.h"

namespace varelune::cdwindow {

class CdRipPart::LookupView final : public LookupObserver {
 public:
  explicit LookupView(CdRipPart &part) : part_(part) {}
  void notice(const QString &message) override { part_.notice(message); }
  // The window repaints; a click waits until the lookup is over, as it did
  // while the control waited, rather than starting a rip inside it.
  void pumpMessages() override {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  std::uint64_t trackListGeneration() override { return part_.trackListGeneration_; }
  bool trayOpen() override {
    return bassLibrariesLoaded() &&
           bass().BASS_CD_DoorIsOpen(static_cast<DWORD>(part_.state_.driveNumber())) != 0;
  }
  int trackCount() override { return static_cast<int>(part_.state_.trackItems().size()); }
  QString trackText(int position) override { return item(position).text; }
  int discTrack(int position) override { return item(position).track; }
  void setTrackText(int position, const QString &text) override {
    part_.state_.setTrackText(position - 1, text);
  }
  // The title box keeps what the user typed: one title would go into
  // every track's tag. Control characters go, as they go from the track
  // list; a box cuts a longer text to its own length.
  void setTagFields(const QString &, const QString &artist, const QString &album,
                    const QString &year, const QString &comment) override {
    part_.fillingTagBoxes_ = true;
    const QString texts[] = {artist, album, year, comment};
    const std::vector<QLineEdit *> boxes = part_.lookedUpTagBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->setText(withoutControls(texts[i]));
    part_.fillingTagBoxes_ = false;
    part_.boxesOfTheLookup_ = boxes;
  }

 private:
  TrackListItem item(int position) const {
    const auto items = part_.state_.trackItems();
    return position >= 1 && position <= static_cast<int>(items.size())
               ? items[static_cast<size_t>(position - 1)]
               : TrackListItem{-1, -1, QString(), false};
  }

  CdRipPart &part_;
};

std::vector<QLineEdit *> CdRipPart::lookedUpTagBoxes() const {
  return {txtArtiste, txtAlbum, txtAnnee, txtCommentaire};
}

void CdRipPart::tagBoxEdited(QLineEdit *box) {
  // Whatever changes a box but the lookup's own filling is the user's text
  // (typed, pasted, or set by an assistive tool), which the box keeps.
  if (fillingTagBoxes_) return;
  boxesOfTheLookup_.erase(std::remove(boxesOfTheLookup_.begin(), boxesOfTheLookup_.end(), box),
                          boxesOfTheLookup_.end());
}

void CdRipPart::trackListChanged() {
  ++trackListGeneration_;
  // The tags a lookup filled name the disc it named: another disc read, or
  // the list emptied, would rip them into the files of a disc they are not
  // of. A box the user has changed since keeps the user's text.
  const std::vector<QLineEdit *> boxes = std::exchange(boxesOfTheLookup_, {});
  for (QLineEdit *box : boxes) box->clear();
}

LookupSettings CdRipPart::lookupSettings() const {
  LookupSettings s;
  s.server = site_.txtServer->text();
  s.email = site_.txtEmail->text();
  s.interfaceIndex = site_.lstInterfaces->currentIndex();
  s.chooseMatch = site_.chkFuzzy->isChecked();
  return s;
}

void CdRipPart::lstInterfaces_Click() {
  FREEDB.setInterfaceByName(site_.lstInterfaces->currentText());
}

namespace {

// Marks a lookup button's work as running for its lifetime.
class LookupRun {
 public:
  explicit LookupRun(bool &running) : running_(running) { running_ = true; }
  ~LookupRun() { running_ = false; }
  LookupRun(const LookupRun &) = delete;
  LookupRun &operator=(const LookupRun &) = delete;

 private:
  bool &running_;
};

}  // namespace

void CdRipPart::CmdLoadServers_Click() {
  if (lookupRunning_) return;
  const LookupRun run(lookupRunning_);
  LookupView view(*this);
  const QString host = chooseServer(FREEDB, lookupSettings(), view);
  if (!host.isEmpty()) site_.txtServer->setText(host);
}

void CdRipPart::CmdFreeDB_Click() {
  if (lookupRunning_) return;
  const LookupRun run(lookupRunning_);
  state_.stopPlayback();
  if (state_.trackItems().empty()) {
    notice(noAlbumNotice());
    return;
  }
  LookupView view(*this);
  lookUpDisc(FREEDB, lookupSettings(), site_.CDDrive->currentText().left(1), view);
}

}  // namespace varelune::cdwindow
