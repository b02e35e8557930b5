#include "common/filedialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>

#include <memory>

namespace varelune {
namespace {

// Qt's filters "desc (*.a *.b)". A description that already shows its
// patterns keeps them shown once.
QStringList nameFilters(const QList<FileFilter> &filters) {
  QStringList shownFilters;
  for (const FileFilter &filter : filters) {
    QStringList patterns;
    for (const QString &pattern : filter.patterns)
      if (!pattern.isEmpty()) patterns << pattern;
    if (patterns.isEmpty()) continue;
    const QString shown = QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    shownFilters << (filter.description.endsWith(shown) ? filter.description
                                                        : filter.description + shown);
  }
  return shownFilters;
}

QFileDialog::FileMode fileMode(const FileDialogOptions &options) {
  if (!options.open) return QFileDialog::AnyFile;
  if (options.multipleSelection) return QFileDialog::ExistingFiles;
  return options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
}

QWidget *ownerOr(QWidget *owner) {
  return owner ? owner : QApplication::activeWindow();
}

// Qt's dialog answers with the rows selected in its list when there are any,
// else with the names in its name field. Names typed or pasted there as a
// list ("a.wav" "b.wav") select only the rows the type filter shows, so a
// named file of another type would be left out: the field's names are the
// answer, each checked by the dialog as a typed name is.
class NamingFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *list = findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (fileMode() == ExistingFiles && name && list && list->selectionModel() &&
        name->text().contains(QLatin1Char('"')))
      list->selectionModel()->clearSelection();
    QFileDialog::accept();
  }
};

}  // namespace

QFileDialog *makeFileDialog(const FileDialogOptions &options) {
  auto *dialog = new NamingFileDialog(ownerOr(options.owner), options.title);
  // Qt's own dialog: its filters match in any letter case.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(options.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog->setFileMode(fileMode(options));
  if (!options.overwritePrompt) dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setDirectory(options.initialFolder.isEmpty() ? QDir::currentPath()
                                                       : options.initialFolder);
  const QStringList filters = nameFilters(options.filters);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    const int index = options.filterIndex;
    dialog->selectNameFilter(filters.at(index >= 1 && index <= filters.size() ? index - 1 : 0));
  }
  if (!options.defaultExtension.isEmpty()) dialog->setDefaultSuffix(options.defaultExtension);
  if (!options.fileName.isEmpty()) dialog->selectFile(options.fileName);
  return dialog;
}

QStringList ShowFileDialog(const FileDialogOptions &options) {
  std::unique_ptr<QFileDialog> dialog(makeFileDialog(options));
  if (dialog->exec() != QDialog::Accepted) return {};
  return dialog->selectedFiles();
}

QString BrowseForFolder(const QString &prompt) {
  return QFileDialog::getExistingDirectory(
      QApplication::activeWindow(), prompt, QString(),
      QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

}  // namespace varelune
