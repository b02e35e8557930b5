// The target options panel.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "mainwindow/formattables.h"
#include "mainwindow/frmmain.h"

using varelune::mainwindow::TargetBranch;
using varelune::mainwindow::targetFormat;
using varelune::mainwindow::text;

void FrmMain::ComOutSet_Click() {
  const auto *target = targetFormat(ComOutSet->currentIndex());
  if (!target) return;
  LWav1->setEnabled(target->channelMode);
  LWav2->setEnabled(target->bitRate);
  LWav3->setEnabled(target->quality);
  LWav4->setEnabled(target->sampleRate);
  ChkDelWav->setEnabled(target->deleteTemp);
  if (target->branch == TargetBranch::Wav) ChkDelWav->setChecked(false);
  ComWav1->setEnabled(target->channelMode);
  ComWav2->setEnabled(target->bitRate);
  ComWav3->setEnabled(target->quality);
  ComWav4->setEnabled(target->sampleRate);
  ChkCopyright->setEnabled(target->mp3Flags);
  ChkOriginal->setEnabled(target->mp3Flags);
  ChkCRC->setEnabled(target->mp3Flags);
  if (target->id3) {
    CmdID3->setEnabled(true);
    FrmID3->setVisible(true);
  } else {
    FrmID3->setVisible(false);
    CmdID3->setEnabled(false);
  }
  CmdID3CR_Click();
  if (target->qualityList.empty()) return;
  ComWav3->clear();
  for (const auto &entry : target->qualityList) ComWav3->addItem(text(entry.label));
  ComWav3->setCurrentIndex(0);
}

varelune::mainwindow::EncoderOptions FrmMain::readOptions() const {
  varelune::mainwindow::EncoderOptions options;
  options.channelMode = ComWav1->currentIndex();
  options.constantBitRate = ComWav2->currentIndex();
  options.quality = ComWav3->currentIndex();
  options.sampleRate = ComWav4->currentIndex();
  options.copyright = ChkCopyright->isChecked();
  options.original = ChkOriginal->isChecked();
  options.crc = ChkCRC->isChecked();
  return options;
}
