#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace varelune {

// One entry of the dialog's type list. The description is shown with its
// patterns after it, once; patterns ("*.Wav") match in any letter case.
struct FileFilter {
  QString description;
  QStringList patterns;
};

// What the open or save dialog shows; every field may be left as it is.
struct FileDialogOptions {
  QString initialFolder;  // empty: the current folder
  QList<FileFilter> filters;
  int filterIndex = 1;  // counts from 1; 0 or out of range: the first
  QString defaultExtension;
  QString fileName;
  QString title;
  QWidget *owner = nullptr;  // null: the active window
  bool open = true;          // false: the save dialog
  bool multipleSelection = false;
  bool fileMustExist = false;
  bool overwritePrompt = false;
};

// The open or save dialog: the chosen files' full paths in the order the
// dialog gives them; empty when cancelled.
QStringList ShowFileDialog(const FileDialogOptions &options = {});

// The dialog ShowFileDialog shows, built but not shown (tests look at it).
QFileDialog *makeFileDialog(const FileDialogOptions &options);

// The folder-browse dialog over the active window, with prompt as its
// title: the chosen folder, or empty when cancelled.
QString BrowseForFolder(const QString &prompt);

}  // namespace varelune
