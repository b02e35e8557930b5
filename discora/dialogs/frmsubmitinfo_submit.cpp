// Preparing and showing the submission editor, the check of its input and
// the entry written on Submit.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "controls/bgrcolor.h"
#include "discora/cddb/textparts.h"
#include "discora/dialogs/dialogtexts.h"
#include "discora/dialogs/entrywriter.h"
#include "discora/dialogs/frmsubmitinfo.h"
#include "discora/dialogs/limitededits.h"
#include "discora/librarystate.h"
#include "platform/shell/messagebox.h"

namespace varelune::discora {

// Stores the TOC, disc id, application and revision for buildEntry, then prepares the form and
// runs it modally. After Submit the result is the category, a '*' and the written entry; after
// Cancel or closing it is empty.
QString frmSubmitInfo::SubmitData(const QString &strTOC, const QString &strCdId,
                                  const QString &strApp, qint16 iRev) {
  const qint32 language = libraryState().currentLanguage;
  EntryResult.clear();
  strTOC_ = strTOC;
  strCdId_ = strCdId;
  strApp_ = strApp;
  iRev_ = iRev;
  TocParts = cddb::splitLimited(strTOC, kTocParts);
  // There is one TOC part more than there are tracks: 13 parts give a TrackCount of 12.
  TrackCount = static_cast<qint16>(TocParts.size() - 1);

  SubmitInfoWindow &f = form();
  f.Frame2->setTitle(tracksFrameCaption(TrackCount, language));
  f.lblTrack->setText(preparedTrackLabel(language));
  f.lblTrack->adjustSize();
  // Revision 0 is a new entry: the category becomes choosable, each track gets an untitled row,
  // and the extended notes from index 1 up are cleared. Otherwise the rows already in the list are
  // used.
  if (iRev == 0) {
    f.cboCategory->setEnabled(true);
    for (int k = 1; k <= TrackCount; ++k) f.lstList->addItem(untitledItem(k, language));
    for (int i = 1; i < kExtNotes; ++i) ExtNotes[i].clear();
  }
  // Track 1 is current, and strTrack starts with the first row's text.
  CurrentTrack = 1;
  f.lstList->setCurrentRow(0);
  f.strTrack->setText(listItem(0));

  f.exec();
  // Cleared first: the children still send events to the filter as they go,
  // and a half-destroyed window is no SubmitInfoWindow any more.
  delete std::exchange(window_, nullptr).data();
  return EntryResult;
}

// The title being edited goes into the list first, so validation and the entry see it. A failed
// check leaves the window open.
void frmSubmitInfo::cmdSubmit_Click() {
  CommitTrackTitle();
  if (!ValidateEntry()) return;
  const QString entry = buildEntry();
  EntryResult = window_->cboCategory->currentText() + u'*' + entry;
  window_->accept();
}

void frmSubmitInfo::cmdCancel_Click() {
  EntryResult.clear();
  window_->reject();
}

QString frmSubmitInfo::buildEntry() {
  SubmitInfoWindow &f = *window_;
  EntryFields fields;
  fields.tocParts = TocParts;
  fields.discId = strCdId_;
  fields.app = strApp_;
  fields.revision = iRev_;
  fields.artist = f.strArtist->text();
  fields.album = f.strAlbum->text();
  fields.year = f.strYear->text();
  fields.genre = f.cboGenre->currentText();
  fields.discNotes = f.strNotes->text();
  // Track notes are kept by track number, so row k takes the notes of track k + 1.
  for (int k = 0; k < TrackCount; ++k) {
    f.lstList->setCurrentRow(k);
    fields.titles.append(listItem(k));
    fields.trackNotes.append(ExtNotes.value(k + 1));
  }
  return writeEntry(fields);
}

// Red uses kRed, given in BGR order; otherwise the line uses the application's normal text color.
// An empty text clears the line.
void frmSubmitInfo::showMessage(const QString &text, bool red) {
  QLabel *line = window_->lblError;
  QPalette palette = line->palette();
  palette.setColor(QPalette::WindowText, red ? controls::colorFromBgr(kRed)
                                             : QApplication::palette().color(QPalette::WindowText));
  line->setPalette(palette);
  line->setText(text);
}

bool frmSubmitInfo::ValidateEntry() {
  SubmitInfoWindow &f = *window_;
  const qint32 language = libraryState().currentLanguage;
  // The old message is cleared and the line is made bold before the check.
  showMessage(QString(), true);
  QFont bold = f.lblError->font();
  bold.setBold(true);
  f.lblError->setFont(bold);

  EntryCheck check;
  check.artist = f.strArtist->text();
  check.album = f.strAlbum->text();
  check.category = f.cboCategory->currentText();
  check.genre = f.cboGenre->currentText();
  check.year = f.strYear->text();
  for (int k = 0; k < TrackCount; ++k) check.titles.append(listItem(k));
  check.language = language;
  const EntryVerdict verdict = checkEntry(check);

  const std::pair<QWidget *, bool> marks[] = {{f.strArtist, verdict.markArtist},
                                              {f.strAlbum, verdict.markAlbum},
                                              {f.cboCategory, verdict.markCategory},
                                              {f.cboGenre, verdict.markGenre},
                                              {f.strYear, verdict.markYear}};
  for (const auto &[widget, marked] : marks) {
    // Only the fields the verdict marks turn yellow; the others are not reset here.
    if (marked) setBackground(widget, kYellow);
  }
  // lastRead is a track number counted from 1, so track 3 selects row 2.
  if (verdict.lastRead > 0) f.lstList->setCurrentRow(verdict.lastRead - 1);
  if (verdict.markList) {
    setBackground(f.lstList, kYellow);
    selectTrackListView();
    makeTrackCurrent(verdict.currentTrack);
  }
  // A second separator in the input gets its own message; any other failure asks for corrections.
  if (!verdict.valid) {
    showMessage(
        inLanguage(verdict.secondSeparator ? texts::kSeparatorMessage : texts::kCorrectionMessage,
                   language),
        true);
    return false;
  }
  if (!verdict.blankSeen) return true;

  MessageRequest question;
  question.text = inLanguage(texts::kBlankQuestion, language);
  question.title = inLanguage(texts::kBlankQuestionTitle, language);
  question.buttons = MessageButtons::OkCancel;
  question.icon = MessageIcon::None;
  // OK accepts the entry with its blank titles.
  if (showMessageBox(question, window_) == MessageAnswer::Ok) return true;
  // The window can be gone once the modal box returns; with no window, nothing is left to mark.
  if (!window_) return false;
  // Otherwise the first blank track becomes current for editing.
  makeTrackCurrent(verdict.firstBlank);
  f.strTrack->setFocus();
  // Without an active window no focus event comes: its handling runs here.
  if (!TitleHasFocus) strTrack_GotFocus();
  setBackground(f.lstList, kYellow);
  showMessage(inLanguage(texts::kBlankTitleMessage, language), true);
  return false;
}

}  // namespace varelune::discora
