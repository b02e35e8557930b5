#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

namespace varelune::discora {

// What the submission editor shows when an entry is revised: the fields of
// the last match. The editor selects the first category entry equal to
// `category` (letter case included), else leaves its last entry selected.
struct SubmitPreset {
  QString artist;
  QString album;
  QString category;
  QString year;
  QString genre;
  QString notes;
  QStringList trackNames;  // one per track of the disc
  QStringList trackNotes;  // handed to AddNotes one by one
};

// The three modal dialogs of a control: server chooser, match chooser and
// submission editor. Each control gets its own set when it is created. The
// base class stands for dialogs that cannot be shown: it answers as a
// dialog closed without a choice.
class DiscoraDialogs {
 public:
  virtual ~DiscoraDialogs() = default;

  // frmServerSites.GetSelection over these rows: the chosen row, 1-based;
  // 1 when closed without a choice, 0 for an empty list.
  virtual int chooseServer(const QStringList &rows);
  // frmFuzzyMatch.GetSelection over the match titles: the chosen match,
  // 1-based, or 0 for "no match".
  virtual int chooseMatch(const QStringList &titles, bool submitEnabled);
  // frmSubmitInfo.SubmitData: the category, "*" and the entry written, or
  // "" when the user gave up. preset is set for a revision.
  virtual QString submitData(const SubmitPreset *preset, const QString &toc, const QString &discId,
                             const QString &app, qint16 revision);
};

// Where a new control gets its dialogs: the dialog windows install their
// factory here; tests install scripted ones. Without a factory a control
// uses the base class.
using DialogsFactory = std::function<std::unique_ptr<DiscoraDialogs>()>;
void setDialogsFactory(DialogsFactory factory);
std::unique_ptr<DiscoraDialogs> createDialogs();

}  // namespace varelune::discora
