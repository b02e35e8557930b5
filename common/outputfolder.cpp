/*
 * Tests and makes folders; makeOutputFolder tries one mkdir, then judges only by checking the
 * folder again.
 */
#include "common/outputfolder.h"

#include <QDir>
#include <QFileInfo>

namespace varelune {

bool isFolder(const QString &path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

bool makeOutputFolder(const QString &folder) {
  if (folder.isEmpty()) return false;
  if (!isFolder(folder)) QDir().mkdir(folder);
  return isFolder(folder);
}

}  // namespace varelune
