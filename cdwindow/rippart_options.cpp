// The options page: the target box lays out the page from the target table.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cdwindow/rippart.h"
#include "common/filedialog.h"

namespace varelune::cdwindow {

// Returns quietly when ripTarget finds no row, as with index -1 from an empty box. Otherwise the
// page is laid out from the row's panel, with ComWav4 allowed only while MP3Mode2 is checked.
void CdRipPart::ComCodeSet_Click() {
  const RipTarget *target = ripTarget(ComCodeSet->currentIndex());
  if (!target) return;
  const RipPanel state = ripPanel(*target, MP3Mode2->isChecked());
  for (int n = 2; n <= 6; ++n) site_.LabCD[static_cast<size_t>(n)]->setEnabled(state.label(n));
  MP3Mode1->setEnabled(state.modeButtons);
  MP3Mode2->setEnabled(state.modeButtons);
  ComWav->setEnabled(state.speed);
  ComWav0->setEnabled(state.bitRate);
  ComWav1->setEnabled(state.main);
  ComWav2->setEnabled(state.sampleRate);
  ComWav3->setEnabled(state.quality);
  ComWav4->setEnabled(state.maximumBitRate);
  for (QCheckBox *box : {ChkCopyright, ChkOriginal, ChkCRC}) box->setEnabled(state.mp3Flags);
  // For targets with mode buttons, the mode handler runs again and overrides the two bit-rate
  // boxes just set. ComWav0 ends up enabled, and ComWav4 follows the checked mode.
  if (state.modeButtons) {
    if (MP3Mode1->isChecked())
      MP3Mode1_Click();
    else
      MP3Mode2_Click();
  }
  site_.CmdConvertWma->setVisible(state.wmaButton);
  site_.CmdConvert->setVisible(!state.wmaButton);
  ChkID3->setEnabled(state.id3);
  // Unticking runs ChkID3_Click, which disables the tag fields.
  if (!state.id3) ChkID3->setChecked(false);
  // An empty list leaves ComWav1 and its selection as they were. Otherwise the box is refilled and
  // set to its first entry, so ripOptions never reads a stale position.
  if (!target->list.empty()) {
    fillList(ComWav1, target->list);
    ComWav1->setCurrentIndex(0);
  }
}

void CdRipPart::MP3Mode1_Click() {
  ComWav0->setEnabled(true);
  ComWav4->setEnabled(false);
}

// Variable bit-rate mode enables both boxes: ComWav0 for the bit rate, ComWav4 for the maximum.
void CdRipPart::MP3Mode2_Click() {
  ComWav0->setEnabled(true);
  ComWav4->setEnabled(true);
}

void CdRipPart::ChkID3_Click() {
  setTagFieldsEnabled(ChkID3->isChecked());
}

// The labels LabCD(8) to LabCD(13) follow their fields.
void CdRipPart::setTagFieldsEnabled(bool enabled) {
  for (QWidget *field : std::initializer_list<QWidget *>{txtTitre, txtAlbum, cmbGenra, txtArtiste,
                                                         txtAnnee, txtCommentaire})
    field->setEnabled(enabled);
  for (int n = 8; n <= 13; ++n) site_.LabCD[static_cast<size_t>(n)]->setEnabled(enabled);
}

// An empty answer keeps the folder box's text.
void CdRipPart::CmdFile_Click() {
  const QString folder = BrowseForFolder(QString::fromUtf8("請選擇存檔路徑"));
  if (!folder.isEmpty()) FilePath->setText(folder);
}

// Records box positions, not texts or arguments. A box with no entries gives -1.
RipOptions CdRipPart::ripOptions() const {
  RipOptions o;
  o.target = ComCodeSet->currentIndex();
  o.variableBitRate = MP3Mode2->isChecked();
  o.bitRate = ComWav0->currentIndex();
  o.maximumBitRate = ComWav4->currentIndex();
  o.quality = ComWav3->currentIndex();
  o.speed = ComWav->currentIndex();
  o.main = ComWav1->currentIndex();
  o.sampleRate = ComWav2->currentIndex();
  o.copyright = ChkCopyright->isChecked();
  o.original = ChkOriginal->isChecked();
  o.crc = ChkCRC->isChecked();
  return o;
}

}  // namespace varelune::cdwindow
