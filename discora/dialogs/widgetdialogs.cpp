/*
 * Dialog calls that show the Qt forms when the process runs a QApplication, and otherwise pass the
 * call to the DiscoraDialogs base. The choosers get their rows added and return their form's
 * selection. submitData first fills the editor from a preset, if one is given, and then runs it.
 * installWidgetDialogs registers a factory that makes a WidgetDialogs.
 */
#include "discora/dialogs/widgetdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "discora/dialogs/limitededits.h"

namespace varelune::discora {
namespace {

bool widgetsAvailable() {
  // Null when there is no application, or when the application has no widgets, as with a
  // QCoreApplication or QGuiApplication.
  return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

int WidgetDialogs::chooseServer(const QStringList &rows) {
  if (!widgetsAvailable()) return DiscoraDialogs::chooseServer(rows);
  for (const QString &row : rows) serverSites_.AddItem(row);
  return serverSites_.GetSelection();
}

int WidgetDialogs::chooseMatch(const QStringList &titles, bool submitEnabled) {
  if (!widgetsAvailable()) return DiscoraDialogs::chooseMatch(titles, submitEnabled);
  for (const QString &title : titles) fuzzyMatch_.AddItem(title);
  return fuzzyMatch_.GetSelection(submitEnabled);
}

QString WidgetDialogs::submitData(const SubmitPreset *preset, const QString &toc,
                                  const QString &discId, const QString &app, qint16 revision) {
  if (!widgetsAvailable()) return DiscoraDialogs::submitData(preset, toc, discId, app, revision);
  // The preset is written into the form before SubmitData prepares and shows it.
  if (preset) presetEditor(*preset);
  return submitInfo_.SubmitData(toc, discId, app, revision);
}

void WidgetDialogs::presetEditor(const SubmitPreset &preset) {
  SubmitInfoWindow &form = submitInfo_.form();
  form.strArtist->setText(preset.artist);
  form.strAlbum->setText(preset.album);
  // Entries are selected one after another up to the first equal one; with
  // none equal the last stays selected.
  for (int i = 0; i < form.cboCategory->count(); ++i) {
    form.cboCategory->setCurrentIndex(i);
    if (form.cboCategory->itemText(i) == preset.category) break;
  }
  form.strYear->setText(preset.year);
  form.cboGenre->setEditText(preset.genre);
  form.strNotes->setText(preset.notes);
  for (const QString &name : preset.trackNames) form.lstList->addItem(name);
  for (qsizetype i = 0; i < preset.trackNotes.size(); ++i) {
    // Notes are numbered by track from 1: the first entry goes to track 1.
    submitInfo_.AddNotes(static_cast<qint16>(i + 1), preset.trackNotes[i]);
  }
}

void installWidgetDialogs() {
  setDialogsFactory([] { return std::make_unique<WidgetDialogs>(); });
}

}  // namespace varelune::discora
