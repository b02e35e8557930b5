/*
 * Implements modal list choosers whose window is built on demand. form() creates the controls,
 * wires the buttons, sets the localized caption and pop-up position, then fits captions. showModal
 * selects the first row, runs the window modally, destroys it and returns choice_. Select stores
 * the 1-based selected row. frmFuzzyMatch adds a no-match button that stores 0, and each
 * GetSelection presets 1 as the answer for a window closed without a button.
 */
#include "discora/dialogs/chooserdialogs.h"

#include <QListWidget>
#include <QPushButton>

#include "discora/dialogs/dialogtexts.h"
#include "discora/dialogs/sitelist.h"
#include "discora/librarystate.h"

namespace varelune::discora {
namespace {

QListWidget *list(QWidget *parent, int width, int height) {
  auto *l = makeControl<QListWidget>(parent, "lstList");
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  place(l, 0, 0, width, height);
  return l;
}

}  // namespace

ListChooser::~ListChooser() {
  // After close() the window is already gone and data() gives null, so nothing is deleted twice.
  delete window_.data();
}

ChooserWindow &ListChooser::form() {
  // AddItem can create the window too. Items added before showModal live only until it closes the
  // window, and the next call builds a fresh one.
  if (!window_) {
    window_ = createControls();
    wireHandlers(*window_);
    Form_Load();
    fitCaptions(window_);
  }
  return *window_;
}

void ListChooser::AddItem(const QString &line) {
  form().lstList->addItem(line);
}

void ListChooser::Form_Load() {
  const LibraryState &state = libraryState();
  window_->setWindowTitle(inLanguage(caption(), state.currentLanguage));
  window_->placeOnScreen(state.popUpTop, state.popUpLeft);
}

qint16 ListChooser::showModal() {
  ChooserWindow &window = form();
  // Row 0 is preselected so pressing Select without a click chooses the first item.
  window.lstList->setCurrentRow(0);
  window.exec();
  close();
  return choice_;
}

void ListChooser::close() {
  // Unloading drops the list and any widened button; the choice stays.
  delete window_.data();
}

void ListChooser::cmdSelect_Click() {
  const QList<QListWidgetItem *> selected = window_->lstList->selectedItems();
  // Row 0 becomes choice 1, and nothing selected gives 0.
  choice_ =
      selected.isEmpty() ? 0 : static_cast<qint16>(window_->lstList->row(selected.first()) + 1);
  window_->accept();
}

ChooserWindow *frmServerSites::createControls() {
  auto *window = new ChooserWindow("frmServerSites", 5430, 3195);
  window->lstList = list(window, 5424, 2736);
  new SiteListDelegate(window->lstList);
  window->cmdSelect = controls::makeButton(
      window, "cmdSelect", inLanguage(texts::kSelect, libraryState().currentLanguage),
      {0, 2798, 5424, 375});
  return window;
}

void frmServerSites::wireHandlers(ChooserWindow &window) {
  QObject::connect(window.cmdSelect, &QPushButton::clicked, &window, [this] { cmdSelect_Click(); });
}

const LanguageText &frmServerSites::caption() const {
  return texts::kServerCaption;
}

qint16 frmServerSites::GetSelection() {
  // Closing the window without Select leaves this 1, the first row.
  choice_ = 1;
  return showModal();
}

ChooserWindow *frmFuzzyMatch::createControls() {
  auto *window = new ChooserWindow("frmFuzzyMatch", 4575, 2805);
  window->lstList = list(window, 4572, 2352);
  window->cmdSelect = controls::makeButton(
      window, "cmdSelect", inLanguage(texts::kSelect, libraryState().currentLanguage),
      {0, 2400, 2280, 375});
  window->cmdSubmit = controls::makeButton(
      window, "cmdSubmit", inLanguage(texts::kNoMatch, libraryState().currentLanguage),
      {2292, 2400, 2280, 375});
  return window;
}

void frmFuzzyMatch::wireHandlers(ChooserWindow &window) {
  QObject::connect(window.cmdSelect, &QPushButton::clicked, &window, [this] { cmdSelect_Click(); });
  QObject::connect(window.cmdSubmit, &QPushButton::clicked, &window, [this] { cmdSubmit_Click(); });
}

const LanguageText &frmFuzzyMatch::caption() const {
  return texts::kMatchCaption;
}

qint16 frmFuzzyMatch::GetSelection(bool SubmitEnabled) {
  choice_ = 1;
  ChooserWindow &window = form();
  if (!SubmitEnabled) {
    // One wide Select button over the no-match button, which stays enabled.
    window.cmdSelect->setGeometry(0, window.cmdSelect->y(), window.width(),
                                  window.cmdSelect->height());
    window.cmdSelect->raise();
  }
  return showModal();
}

void frmFuzzyMatch::cmdSubmit_Click() {
  // 0 means no match. accept() ends exec, so showModal returns this value.
  choice_ = 0;
  window()->accept();
}

}  // namespace varelune::discora
