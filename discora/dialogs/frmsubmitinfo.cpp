// The submission editor's instance, its wiring and the editing of titles
// and notes.
#include "discora/dialogs/frmsubmitinfo.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "discora/dialogs/dialogtexts.h"
#include "discora/dialogs/entrywriter.h"
#include "discora/dialogs/limitededits.h"
#include "discora/librarystate.h"

namespace varelune::discora {

frmSubmitInfo::frmSubmitInfo() {
  // Indexes 0 to 100 must exist, because AddNotes and strTrkNotes_Change write with [], which
  // needs the slot to be there.
  for (int i = 0; i < kExtNotes; ++i) ExtNotes.append(QString());
}

frmSubmitInfo::~frmSubmitInfo() {
  // Cleared first: the children still send events to the filter as they go,
  // and a half-destroyed window is no SubmitInfoWindow any more.
  delete std::exchange(window_, nullptr).data();
}

SubmitInfoWindow &frmSubmitInfo::form() {
  // wireHandlers and Form_Load both read window_, so it is assigned before either runs. Every
  // handler relies on form() having run once.
  if (!window_) {
    window_ = new SubmitInfoWindow;
    wireHandlers();
    Form_Load();
  }
  return *window_;
}

void frmSubmitInfo::wireHandlers() {
  SubmitInfoWindow &f = *window_;
  connect(f.optTrk, &QRadioButton::clicked, this, &frmSubmitInfo::optTrk_Click);
  connect(f.optExt, &QRadioButton::clicked, this, &frmSubmitInfo::optExt_Click);
  // Index 0 is the step-back button and 1 the step-forward button, as cmdTrack_Click reads them.
  connect(f.cmdTrack[0], &QPushButton::clicked, this, [this] { cmdTrack_Click(0); });
  connect(f.cmdTrack[1], &QPushButton::clicked, this, [this] { cmdTrack_Click(1); });
  // The list calls back on mouse down through a plain function member, not a Qt signal.
  f.lstList->onMouseDown = [this] { lstList_MouseDown(); };
  // Every change of the notes box is stored, pasted or cut text included.
  connect(f.strTrkNotes, &QPlainTextEdit::textChanged, this, &frmSubmitInfo::strTrkNotes_Change);
  connect(f.cmdSubmit, &QPushButton::clicked, this, &frmSubmitInfo::cmdSubmit_Click);
  connect(f.cmdCancel, &QPushButton::clicked, this, &frmSubmitInfo::cmdCancel_Click);
  connect(f.cmdText, &QPushButton::clicked, this, &frmSubmitInfo::cmdText_Click);
  // Focus, clicks into the title box and the Enter of the key preview come
  // through eventFilter.
  for (QWidget *w : {static_cast<QWidget *>(f.strArtist), static_cast<QWidget *>(f.strAlbum),
                     static_cast<QWidget *>(f.cboCategory), static_cast<QWidget *>(f.cboGenre),
                     static_cast<QWidget *>(f.strYear), static_cast<QWidget *>(f.strTrack)}) {
    w->installEventFilter(this);
  }
  // The editable genre box takes focus in its own line edit, so that line edit is filtered too;
  // eventFilter maps it back to cboGenre.
  if (f.cboGenre->lineEdit()) f.cboGenre->lineEdit()->installEventFilter(this);
}

void frmSubmitInfo::Form_Load() {
  SubmitInfoWindow &f = *window_;
  const LibraryState &state = libraryState();
  f.placeOnScreen(state.popUpTop, state.popUpLeft);
  f.cboCategory->addItems(categoryList());
  // Index -1 leaves both boxes with nothing chosen until the user picks; the genre's edit text is
  // cleared as well.
  f.cboCategory->setCurrentIndex(-1);
  f.cboGenre->addItems(genreList());
  f.cboGenre->setCurrentIndex(-1);
  f.cboGenre->setEditText(QString());
}

bool frmSubmitInfo::eventFilter(QObject *watched, QEvent *event) {
  // window_ is cleared before the window is deleted, so events from its children during teardown
  // stop here.
  if (!window_) return false;
  SubmitInfoWindow &f = *window_;
  const QEvent::Type type = event->type();
  if (watched == f.strTrack) {
    // A FocusIn while TitleHasFocus is still set skips the click handling, so the title is not
    // cleared or flagged a second time.
    if (type == QEvent::FocusIn && !TitleHasFocus) strTrack_GotFocus();
    if (type == QEvent::FocusOut) strTrack_LostFocus();
    if (type == QEvent::MouseButtonRelease) strTrack_Click();
    if (type == QEvent::KeyPress) {
      auto *key = static_cast<QKeyEvent *>(event);
      // Enter becomes KeyAscii 13 for Form_KeyPress, which sets it to 0 once it has handled the
      // key. Only then is the key swallowed; otherwise the title box still gets it.
      int ascii = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? 13 : -1;
      if (ascii == 13) {
        Form_KeyPress(ascii);
        if (ascii == 0) return true;
      }
    }
    return false;
  }
  if (type == QEvent::FocusIn) {
    // strArtist_GotFocus, strAlbum_GotFocus, cboCategory_GotFocus,
    // cboGenre_GotFocus, strYear_GotFocus: the input check's mark goes.
    QWidget *own =
        watched == f.cboGenre->lineEdit() ? f.cboGenre : qobject_cast<QWidget *>(watched);
    if (own) setBackground(own, kWhite);
  }
  return false;
}

QString frmSubmitInfo::listItem(int row) const {
  const QListWidgetItem *item = window_ ? window_->lstList->item(row) : nullptr;
  return item ? item->text() : QString();
}

void frmSubmitInfo::replaceListItem(int row, const QString &text) {
  MouseDownList *list = window_->lstList;
  // Rows out of range change nothing. The new item goes back in at the same row, so the track
  // order holds.
  if (row < 0 || row >= list->count()) return;
  delete list->takeItem(row);
  list->insertItem(row, text);
}

void frmSubmitInfo::CommitTrackTitle() {
  // Writes the title back only after a click, focus or Enter has flagged it. The text is cut to
  // kTitleChars and goes into row CurrentTrack - 1.
  if (!TitleEdited || !window_) return;
  TitleEdited = false;
  replaceListItem(CurrentTrack - 1, leftChars(window_->strTrack->text(), kTitleChars));
}

void frmSubmitInfo::setTrackLabel(int track) {
  window_->lblTrack->setText(trackLabel(track, libraryState().currentLanguage));
  window_->lblTrack->adjustSize();
}

void frmSubmitInfo::makeTrackCurrent(int track) {
  // form() makes sure the window exists before the row is selected.
  form().lstList->setCurrentRow(track - 1);
  showTrack(track);
}

// The notes box follows the track in every view: left with another track's
// note, the next key would store that note under this track.
void frmSubmitInfo::showTrack(int track) {
  SubmitInfoWindow &f = *window_;
  // CurrentTrack is set before the note is loaded, so any change notice from loading it stores the
  // note under the new track.
  CurrentTrack = static_cast<qint16>(track);
  setTrackLabel(track);
  f.strTrack->setText(listItem(track - 1));
  // value() gives an empty note for a track beyond the stored ones.
  f.strTrkNotes->setText(ExtNotes.value(track));
}

void frmSubmitInfo::strTrack_Click() {
  SubmitInfoWindow &f = *window_;
  setBackground(f.lstList, kWhite);
  TitleEdited = true;
  // A title that still holds the untitled marker is cleared, so typing starts fresh. Any other
  // title is kept for editing.
  if (f.strTrack->text().contains(untitledMarker(libraryState().currentLanguage),
                                  Qt::CaseInsensitive)) {
    f.strTrack->clear();
  }
}

void frmSubmitInfo::strTrack_GotFocus() {
  TitleHasFocus = true;
  strTrack_Click();
}

void frmSubmitInfo::strTrack_LostFocus() {
  TitleHasFocus = false;
}

void frmSubmitInfo::optTrk_Click() {
  SubmitInfoWindow &f = *window_;
  // The pending title is committed before the view changes, so the list and title box show the
  // edited text.
  CommitTrackTitle();
  f.lstList->setCurrentRow(CurrentTrack - 1);
  f.strTrack->setText(listItem(CurrentTrack - 1));
  f.strTrkNotes->hide();
  f.lstList->show();
  f.lstList->raise();
}

void frmSubmitInfo::optExt_Click() {
  SubmitInfoWindow &f = *window_;
  CommitTrackTitle();
  f.lstList->setCurrentRow(CurrentTrack - 1);
  f.strTrack->setText(listItem(CurrentTrack - 1));
  // The notes box is reloaded for CurrentTrack, so it never shows another track's note when it
  // appears.
  f.strTrkNotes->setText(ExtNotes.value(CurrentTrack));
  f.lstList->hide();
  f.strTrkNotes->show();
  f.strTrkNotes->raise();
}

void frmSubmitInfo::selectTrackListView() {
  window_->optTrk->setChecked(true);
  optTrk_Click();
}

void frmSubmitInfo::cmdTrack_Click(int Index) {
  setBackground(window_->lstList, kWhite);
  CommitTrackTitle();
  // Index 0 steps back and 1 steps forward, wrapping at both ends: with 10 tracks, forward from 10
  // gives 1 and back from 1 gives 10.
  int track = Index == 0 ? CurrentTrack - 1 : CurrentTrack + 1;
  if (track < 1) track = TrackCount;
  if (track > TrackCount) track = 1;
  makeTrackCurrent(track);
}

void frmSubmitInfo::lstList_MouseDown() {
  // The edited title is written back before the clicked row becomes the current track.
  CommitTrackTitle();
  const QList<QListWidgetItem *> selected = window_->lstList->selectedItems();
  if (selected.isEmpty()) return;
  // List rows start at 0 while tracks start at 1.
  showTrack(window_->lstList->row(selected.first()) + 1);
}

void frmSubmitInfo::strTrkNotes_KeyUp(int, int) {
  strTrkNotes_Change();
}

void frmSubmitInfo::strTrkNotes_Change() {
  // CurrentTrack indexes ExtNotes directly, so it must lie between 0 and 100; a change outside
  // that range is dropped.
  if (window_ && CurrentTrack >= 0 && CurrentTrack < kExtNotes) {
    ExtNotes[CurrentTrack] = window_->strTrkNotes->text();
  }
}

void frmSubmitInfo::Form_KeyPress(int &KeyAscii) {
  if (!TitleHasFocus || KeyAscii != 13) return;
  cmdTrack_Click(1);
  // In the notes view the second call steps back again, so Enter commits the title and stays on
  // the same track. In the list view Enter moves on to the next track.
  if (window_->optExt->isChecked()) cmdTrack_Click(0);
  strTrack_Click();
  // A value of 0 tells eventFilter the key was used, so the title box never receives it.
  KeyAscii = 0;
}

bool frmSubmitInfo::AddNotes(qint16 idx, const QString &ExtNote) {
  // Outside 0 to 100 the call returns false and ExtNotes stays as it was.
  if (idx < 0 || idx >= kExtNotes) return false;
  ExtNotes[idx] = ExtNote;
  return true;
}

}  // namespace varelune::discora
