/*
 * Gives the running program's folder, or a set override, without a trailing slash.
 */
#include "platform/shell/programfolder.h"

#include <QFileInfo>

namespace varelune {
namespace {
QString g_programFolderOverride;
}

QString programFolder() {
  if (!g_programFolderOverride.isEmpty()) return g_programFolderOverride;
  // Takes the canonical path of /proc/self/exe without its last part: "/opt/v/bin/varelune" gives
  // "/opt/v/bin".
  return QFileInfo(QStringLiteral("/proc/self/exe"))
      .canonicalFilePath()
      .section(QLatin1Char('/'), 0, -2);
}

void setProgramFolder(const QString &folder) {
  g_programFolderOverride = folder;
  while (g_programFolderOverride.size() > 1 && g_programFolderOverride.endsWith(QLatin1Char('/')))
    g_programFolderOverride.chop(1);
}

}  // namespace varelune
