// The controls of the submission editor at their designed places, with the
// texts of CurrentLanguage.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "discora/dialogs/dialogtexts.h"
#include "discora/dialogs/frmsubmitinfo.h"
#include "discora/dialogs/limitededits.h"
#include "discora/librarystate.h"

namespace varelune::discora {
namespace {

// Looked up on each call, so captions follow the language that is current when the window is
// built.
QString text(const LanguageText &caption) {
  return inLanguage(caption, libraryState().currentLanguage);
}

// A text box (one line or notes) with the character limit of its design.
template <typename Box>
Box *textBox(QWidget *parent, const char *name, qsizetype limit, int left, int top, int width,
             int height) {
  // The box applies this limit only to what the user types or pastes; text the program sets keeps
  // its full length.
  auto *edit = makeControl<Box>(parent, name);
  edit->setCharacterLimit(limit);
  place(edit, left, top, width, height);
  return edit;
}

LimitedLineEdit *lineEdit(QWidget *parent, const char *name, qsizetype limit, int left, int top,
                          int width, int height) {
  auto *edit = textBox<LimitedLineEdit>(parent, name, limit, left, top, width, height);
  // Margins are cleared so the text starts at the box's edge.
  edit->setTextMargins(0, 0, 0, 0);
  return edit;
}

// A plain widget inside a group box; the controls placed on it are positioned from its corner, not
// from the frame's.
QWidget *pictureBox(QWidget *parent, const char *name, int left, int top, int width, int height) {
  auto *box = makeControl<QWidget>(parent, name);
  place(box, left, top, width, height);
  return box;
}

}  // namespace

// The album fields, track fields and buttons must all exist before setTabOrder links them.
// fitCaptions runs last, after every caption has its text.
SubmitInfoWindow::SubmitInfoWindow() : DialogWindow("frmSubmitInfo", 7935, 5055) {
  setWindowTitle(text(texts::kSubmitCaption));
  createAlbumFields();
  createTrackFields();
  createButtons();
  setTabOrder();
  fitCaptions(this);
}

void SubmitInfoWindow::createAlbumFields() {
  Frame1 = makeControl<QGroupBox>(this, "Frame1");
  // This title and the genre label come from plain UTF-16 texts rather than through text(), so
  // they do not change with the language.
  Frame1->setTitle(QString::fromUtf16(texts::kAlbumFrame));
  place(Frame1, 120, 120, 2892, 4332);
  Frame1pic = pictureBox(Frame1, "Frame1pic", 120, 240, 2652, 3972);
  Label1 =
      controls::makeLabel(Frame1pic, "Label1", text(texts::kArtistLabel), {120, 120, 1332, 252});
  strArtist = lineEdit(Frame1pic, "strArtist", 120, 120, 360, 2412, 288);
  Label2 =
      controls::makeLabel(Frame1pic, "Label2", text(texts::kAlbumLabel), {120, 720, 1332, 252});
  strAlbum = lineEdit(Frame1pic, "strAlbum", 120, 120, 960, 2412, 288);
  Label3 =
      controls::makeLabel(Frame1pic, "Label3", text(texts::kCategoryLabel), {120, 1320, 1332, 252});
  cboCategory = makeControl<QComboBox>(Frame1pic, "cboCategory");
  // Fixed and disabled here. SubmitData enables it only for revision 0, so the category can be
  // chosen only for a new entry.
  cboCategory->setEditable(false);
  cboCategory->setEnabled(false);
  place(cboCategory, 120, 1560, 1572, 288);
  Label4 =
      controls::makeLabel(Frame1pic, "Label4", text(texts::kYearLabel), {1920, 1320, 612, 252});
  // The year takes four characters at most.
  strYear = lineEdit(Frame1pic, "strYear", 4, 1920, 1560, 612, 288);
  Label5 = controls::makeLabel(Frame1pic, "Label5", QString::fromUtf16(texts::kGenreLabel),
                               {120, 1920, 1332, 252});
  cboGenre = makeControl<QComboBox>(Frame1pic, "cboGenre");
  // Editable so any genre can be typed. NoInsert keeps typed text out of the list, and the value
  // is read back with currentText.
  cboGenre->setEditable(true);
  cboGenre->setInsertPolicy(QComboBox::NoInsert);
  place(cboGenre, 120, 2160, 2412, 288);
  Label6 =
      controls::makeLabel(Frame1pic, "Label6", text(texts::kNotesLabel), {120, 2520, 2412, 252});
  strNotes = textBox<LimitedTextEdit>(Frame1pic, "strNotes", 480, 120, 2760, 2412, 1132);
}

void SubmitInfoWindow::createTrackFields() {
  // No title here: SubmitData sets it from the track count, and sets lblTrack's text as well.
  Frame2 = makeControl<QGroupBox>(this, "Frame2");
  place(Frame2, 3120, 120, 4692, 4332);
  Frame2pic = pictureBox(Frame2, "Frame2pic", 120, 240, 4452, 3972);
  lblTrack = controls::makeLabel(Frame2pic, "lblTrack", QString(), {120, 120, 2052, 252});
  strTrack = lineEdit(Frame2pic, "strTrack", 240, 120, 360, 3372, 288);
  cmdTrack[0] =
      controls::makeButton(Frame2pic, "cmdTrack(0)", QStringLiteral("<<"), {3564, 360, 372, 280});
  cmdTrack[1] =
      controls::makeButton(Frame2pic, "cmdTrack(1)", QStringLiteral(">>"), {3960, 360, 372, 280});
  optTrk = makeControl<QRadioButton>(Frame2pic, "optTrk");
  optTrk->setText(text(texts::kTrackListOption));
  optTrk->setChecked(true);
  placeText(optTrk, 120, 720, 1572, 192);
  optExt = makeControl<QRadioButton>(Frame2pic, "optExt");
  optExt->setText(text(texts::kTrackNotesOption));
  placeText(optExt, 1800, 720, 2532, 192);
  // Same rectangle as lstList below, so the two share one place. At first only the list shows,
  // matching optTrk being checked.
  strTrkNotes = textBox<LimitedTextEdit>(Frame2pic, "strTrkNotes", 2400, 120, 960, 4212, 2928);
  strTrkNotes->hide();
  lstList = makeControl<MouseDownList>(Frame2pic, "lstList");
  lstList->setSelectionMode(QAbstractItemView::SingleSelection);
  place(lstList, 120, 960, 4212, 2928);
}

void SubmitInfoWindow::createButtons() {
  lblError = controls::makeLabel(this, "lblError", QString(), {240, 4680, 3972, 252});
  // A fixed width keeps a long message from widening the label past its designed space.
  lblError->setFixedWidth(tw(3972));
  cmdText =
      controls::makeButton(this, "cmdText", text(texts::kCdTextButton), {4320, 4560, 972, 372});
  cmdText->setToolTip(text(texts::kCdTextTip));
  cmdSubmit =
      controls::makeButton(this, "cmdSubmit", text(texts::kSubmitButton), {5520, 4560, 972, 372});
  cmdCancel =
      controls::makeButton(this, "cmdCancel", text(texts::kCancelButton), {6720, 4560, 972, 372});
  // Without autoDefault a focused button does not become the dialog's default, so Enter pressed in
  // a text box clicks none of them.
  for (QPushButton *b : {cmdText, cmdSubmit, cmdCancel, cmdTrack[0], cmdTrack[1]}) {
    b->setAutoDefault(false);
  }
}

void SubmitInfoWindow::setTabOrder() {
  QWidget *const order[] = {strArtist,   strAlbum, cboCategory, strYear,    cboGenre,  strNotes,
                            strTrack,    lstList,  cmdText,     cmdSubmit,  cmdCancel, cmdTrack[0],
                            cmdTrack[1], optTrk,   optExt,      strTrkNotes};
  // Each widget is linked to the one before it, giving one chain from strArtist to strTrkNotes in
  // the array's order.
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QWidget::setTabOrder(order[i - 1], order[i]);
  }
}

}  // namespace varelune::discora
