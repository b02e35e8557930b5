#pragma once

#include <memory>

#include "discora/dialogs.h"
#include "discora/dialogs/chooserdialogs.h"
#include "discora/dialogs/frmsubmitinfo.h"

namespace varelune::discora {

// The dialogs a control shows: the server chooser, the match chooser and
// the submission editor. In a process without a widget application they
// answer as the dialogs that cannot be shown.
class WidgetDialogs final : public DiscoraDialogs {
 public:
  int chooseServer(const QStringList &rows) override;
  int chooseMatch(const QStringList &titles, bool submitEnabled) override;
  QString submitData(const SubmitPreset *preset, const QString &toc, const QString &discId,
                     const QString &app, qint16 revision) override;

  frmServerSites &serverSites() { return serverSites_; }
  frmFuzzyMatch &fuzzyMatch() { return fuzzyMatch_; }
  frmSubmitInfo &submitInfo() { return submitInfo_; }

 private:
  // ReviseMediaEntry's presetting of the editor.
  void presetEditor(const SubmitPreset &preset);

  frmServerSites serverSites_;
  frmFuzzyMatch fuzzyMatch_;
  frmSubmitInfo submitInfo_;
};

// Makes every control created from now on show these dialogs.
void installWidgetDialogs();

}  // namespace varelune::discora
