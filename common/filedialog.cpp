#include "common/filedialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace varelune {
namespace {

const QChar kNul(u'\0');

// "desc\0*.a;*.b\0desc2\0*.c\0" as Qt's filters "desc (*.a *.b)". A
// description that already shows its patterns keeps them shown once.
QStringList nameFilters(const QString &filter) {
  const QStringList parts = TrimDoubleNull(filter + QString(2, kNul)).split(kNul);
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns =
        parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    if (patterns.isEmpty()) continue;
    const QString shown = QStringLiteral(" (") + patterns + QLatin1Char(')');
    filters << (parts.at(i).endsWith(shown) ? parts.at(i) : parts.at(i) + shown);
  }
  return filters;
}

bool multipleSelection(std::uint32_t flags) {
  return (flags & OFN_ALLOWMULTISELECT) && (flags & OFN_EXPLORER);
}

QFileDialog::FileMode fileMode(std::uint32_t flags, bool open) {
  if (!open) return QFileDialog::AnyFile;
  if (multipleSelection(flags)) return QFileDialog::ExistingFiles;
  return (flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
}

// One file: its path. Several: the folder, then each name, joined by NUL.
QString selectionText(const QStringList &files) {
  if (files.size() == 1) return files.constFirst();
  const QString folder = QFileInfo(files.constFirst()).absolutePath();
  const QDir dir(folder);
  QString text = folder;
  for (const QString &file : files) text += kNul + dir.relativeFilePath(file);
  return text;
}

QWidget *ownerOr(QWidget *owner) {
  return owner ? owner : QApplication::activeWindow();
}

}  // namespace

QFileDialog *makeFileDialog(std::uint32_t flags, const QString &initialFolder,
                            const QString &filter, int filterIndex, const QString &defaultExtension,
                            const QString &fileName, const QString &title, QWidget *owner,
                            bool open) {
  auto *dialog = new QFileDialog(ownerOr(owner), title);
  // Qt's own dialog: its filters match in any letter case.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog->setFileMode(fileMode(flags, open));
  if (!(flags & OFN_OVERWRITEPROMPT)) dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setDirectory(initialFolder.isEmpty() ? QDir::currentPath() : initialFolder);
  const QStringList filters = nameFilters(filter);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    const qsizetype index = filterIndex >= 1 && filterIndex <= filters.size() ? filterIndex - 1 : 0;
    dialog->selectNameFilter(filters.at(index));
  }
  if (!defaultExtension.isEmpty()) dialog->setDefaultSuffix(defaultExtension);
  const QString initialName = TrimDoubleNull(fileName + QString(2, kNul));
  if (!initialName.isEmpty()) dialog->selectFile(initialName);
  return dialog;
}

QString ShowFileDialog(std::uint32_t flags, const QString &initialFolder, const QString &filter,
                       int filterIndex, const QString &defaultExtension, const QString &fileName,
                       const QString &title, QWidget *owner, bool open) {
  std::unique_ptr<QFileDialog> dialog(makeFileDialog(
      flags, initialFolder, filter, filterIndex, defaultExtension, fileName, title, owner, open));
  if (dialog->exec() != QDialog::Accepted) return QString();
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty()) return QString();
  return TrimDoubleNull(selectionText(files));
}

QString TrimDoubleNull(const QString &text) {
  const qsizetype at = text.indexOf(QString(2, kNul));
  return at < 0 ? text : text.left(at);
}

QString BrowseForFolder(const QString &prompt) {
  return QFileDialog::getExistingDirectory(
      QApplication::activeWindow(), prompt, QString(),
      QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

}  // namespace varelune
