// Filling the submission editor from the CD-Text of the drive read last.
#include <memory>

#include <QComboBox>

#include "discora/dialogs/dialogtexts.h"
#include "discora/dialogs/frmsubmitinfo.h"
#include "discora/dialogs/limitededits.h"
#include "discora/discsource.h"
#include "discora/librarystate.h"

namespace varelune::discora {

void frmSubmitInfo::cmdText_Click() {
  const LibraryState &state = libraryState();
  showMessage(QString(), true);
  const std::shared_ptr<DiscSource> source = discSource();
  for (const uCDDBIfc kind : {SPTI, ASPI}) {
    if (state.currentInterface != AUTO && state.currentInterface != kind) continue;
    std::unique_ptr<TocReader> reader = source->createReader(kind);
    if (!reader || !reader->InitMediaToc(state.currentDrive)) continue;
    // A reader that reads the disc ends the search, CD-Text or not.
    const QStringList fields = reader->GetTextFields();
    reader.reset();
    ImportCdText(fields);
    return;
  }
  showMessage(inLanguage(texts::kNoCdTextOnDisc, state.currentLanguage), true);
}

// The fields come from the reader one by one: cutting its text at "|" again
// would move every field after a "|" of a title into the next one.
void frmSubmitInfo::ImportCdText(const QStringList &parts) {
  SubmitInfoWindow &f = *window_;
  const qint32 language = libraryState().currentLanguage;
  const auto notAvailable = [&] {
    showMessage(inLanguage(texts::kNoCdTextImported, language), true);
  };
  if (parts.isEmpty()) return notAvailable();
  const auto fill = [&parts](int index, auto setter) {
    if (index < parts.size() && !parts[index].isEmpty()) setter(parts[index]);
  };
  fill(0, [&](const QString &value) { f.strArtist->setText(value); });
  fill(1, [&](const QString &value) { f.strAlbum->setText(value); });
  fill(2, [&](const QString &value) { f.strYear->setText(value); });
  fill(3, [&](const QString &value) { f.cboGenre->setEditText(value); });
  fill(4, [&](const QString &value) { f.strNotes->setText(value); });
  for (qsizetype part = 5; part < parts.size(); ++part) {
    if (parts[part].isEmpty()) continue;
    const int row = static_cast<int>(part - 5);
    // More titles than tracks: the import stops at the first one left over.
    if (row >= f.lstList->count()) return notAvailable();
    replaceListItem(row, parts[part]);
  }
  for (QWidget *widget : {static_cast<QWidget *>(f.strArtist), static_cast<QWidget *>(f.strAlbum),
                          static_cast<QWidget *>(f.cboCategory), static_cast<QWidget *>(f.cboGenre),
                          static_cast<QWidget *>(f.strYear), static_cast<QWidget *>(f.lstList)}) {
    setBackground(widget, kWhite);
  }
  makeTrackCurrent(1);
  showMessage(inLanguage(texts::kCdTextImported, language), false);
}

}  // namespace varelune::discora
