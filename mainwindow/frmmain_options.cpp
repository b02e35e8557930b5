// The target options panel.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "drivers/formats.h"
#include "encoding/formattables.h"
#include "mainwindow/frmmain.h"

using varelune::encoding::text;

namespace varelune::mainwindow {

void FrmMain::ComOutSet_Click() {
  // The target is looked up by the combo's index; a null result, meaning an index outside the
  // table, leaves the panel unchanged.
  const auto *target = varelune::drivers::targetFormat(ComOutSet->currentIndex());
  if (!target) return;
  const varelune::drivers::PanelState &panel = target->panel;
  LWav1->setEnabled(panel.channelMode);
  LWav2->setEnabled(panel.bitRate);
  LWav3->setEnabled(panel.quality);
  LWav4->setEnabled(panel.sampleRate);
  ChkDelWav->setEnabled(panel.deleteTemp);
  // The WAV target always clears the delete-temp box, whatever the panel flag says.
  if (target->position == varelune::drivers::kWavTargetPosition) ChkDelWav->setChecked(false);
  ComWav1->setEnabled(panel.channelMode);
  ComWav2->setEnabled(panel.bitRate);
  ComWav3->setEnabled(panel.quality);
  ComWav4->setEnabled(panel.sampleRate);
  ChkCopyright->setEnabled(panel.mp3Flags);
  ChkOriginal->setEnabled(panel.mp3Flags);
  ChkCRC->setEnabled(panel.mp3Flags);
  if (panel.id3) {
    CmdID3->setEnabled(true);
    FrmID3->setVisible(true);
  } else {
    FrmID3->setVisible(false);
    CmdID3->setEnabled(false);
  }
  // Whatever the new target, the window returns to the view without the ID3 editor, so a target
  // switch never leaves that editor open.
  CmdID3CR_Click();
  // A target without a quality list keeps ComWav3's current entries.
  if (!target->qualityList) return;
  ComWav3->clear();
  for (const auto &entry : target->qualityList()) ComWav3->addItem(text(entry.label));
  // A refilled quality list always starts at its first entry.
  ComWav3->setCurrentIndex(0);
}

// Combo indexes are stored, not texts, so each option's meaning depends on the order of its list.
// The encoder routines call this at every encode.
varelune::encoding::EncoderOptions FrmMain::readOptions() const {
  varelune::encoding::EncoderOptions options;
  options.channelMode = ComWav1->currentIndex();
  options.constantBitRate = ComWav2->currentIndex();
  options.quality = ComWav3->currentIndex();
  options.sampleRate = ComWav4->currentIndex();
  options.copyright = ChkCopyright->isChecked();
  options.original = ChkOriginal->isChecked();
  options.crc = ChkCRC->isChecked();
  return options;
}

}  // namespace varelune::mainwindow
