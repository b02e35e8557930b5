// The ID3 panel and its two switching buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/genres.h"
#include "common/id3v1.h"
#include "mainwindow/frmmain.h"

void FrmMain::ChkID3_Click() {
  const bool on = ChkID3->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{txtTitre, txtAlbum, cmbGenra, txtArtiste,
                                                     txtAnnee, txtCommentaire, FmWav8, FmWav9,
                                                     FmWav10, FmWav11, FmWav12, FmWav13})
    w->setEnabled(on);
}

void FrmMain::CmdID3_Click() {
  FmWav2->setVisible(false);
  FrmID3->setEnabled(true);
  CmdID3->setVisible(false);
  CmdID3CR->setVisible(true);
}

void FrmMain::CmdID3CR_Click() {
  FmWav2->setVisible(true);
  FrmID3->setEnabled(false);
  CmdID3->setVisible(true);
  CmdID3CR->setVisible(false);
}

bool FrmMain::id3Ticked() const {
  return ChkID3->isChecked();
}

varelune::drivers::Id3Texts FrmMain::id3Texts() const {
  return {txtTitre->text(), txtArtiste->text(),     txtAlbum->text(),
          txtAnnee->text(), txtCommentaire->text(), cmbGenra->currentText()};
}

bool FrmMain::WriteID3v1Tag(const QString &file, const QString &title, const QString &artist,
                            const QString &album, const QString &year, const QString &comment,
                            std::uint8_t genre) {
  return varelune::WriteID3v1Tag(file, title, artist, album, year, comment, genre);
}

std::uint8_t FrmMain::GenreIndex(const QString &name) const {
  return varelune::GenreIndex(name);
}
