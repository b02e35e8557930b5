// The ID3 panel and its two switching buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "mainwindow/frmmain.h"

namespace varelune::mainwindow {

// The title, album, genre, artist, year and comment fields and frames FmWav8 to FmWav13 follow the
// checkbox together.
void FrmMain::ChkID3_Click() {
  const bool on = ChkID3->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{txtTitre, txtAlbum, cmbGenra, txtArtiste,
                                                     txtAnnee, txtCommentaire, FmWav8, FmWav9,
                                                     FmWav10, FmWav11, FmWav12, FmWav13})
    w->setEnabled(on);
}

// CmdID3 and CmdID3CR take turns: this one shows FrmID3 enabled in place of FmWav2, and
// CmdID3CR_Click undoes exactly these four steps.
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

}  // namespace varelune::mainwindow
