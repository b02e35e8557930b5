/*
 * Holds the base dialogs, which answer as if closed without a choice, and one process-wide factory
 * slot. Each new control takes its dialogs from that slot, falling back to the base set.
 */
#include "discora/dialogs.h"

namespace varelune::discora {

int DiscoraDialogs::chooseServer(const QStringList &rows) {
  return rows.isEmpty() ? 0 : 1;
}

int DiscoraDialogs::chooseMatch(const QStringList &, bool) {
  return 0;
}

QString DiscoraDialogs::submitData(const SubmitPreset *, const QString &, const QString &,
                                   const QString &, qint16) {
  return {};
}

namespace {
DialogsFactory &factorySlot() {
  static DialogsFactory factory;
  return factory;
}
}  // namespace

void setDialogsFactory(DialogsFactory factory) {
  factorySlot() = std::move(factory);
}

std::unique_ptr<DiscoraDialogs> createDialogs() {
  if (factorySlot()) {
    // A factory that returns null also falls back to the base dialogs.
    if (std::unique_ptr<DiscoraDialogs> dialogs = factorySlot()()) return dialogs;
  }
  return std::make_unique<DiscoraDialogs>();
}

}  // namespace varelune::discora
