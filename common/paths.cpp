/*
 * Path helpers that treat only "/" as a separator and test the entry itself with stat.
 */
#include "common/paths.h"

#include <sys/stat.h>

namespace varelune {
namespace {
constexpr qsizetype kFileNameLimit = 256;
}

bool FileFound(const QString &path) {
  if (path.isEmpty()) return false;
  const QString name = path.section(QLatin1Char('/'), -1);
  // A path ending in "/" gives an empty name and so counts as not found.
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
  struct stat info;
  // stat follows a symbolic link, so a link to a file counts and a broken link does not.
  if (::stat(path.toUtf8().constData(), &info) != 0) return false;
  return !S_ISDIR(info.st_mode);
}

bool FileExists(const QString &path) {
  return !path.isEmpty() && FileFound(path);
}

QString AddBackslash(const QString &path) {
  if (path.endsWith(QLatin1Char('/'))) return path;
  return path + QLatin1Char('/');
}

QString GetFileName(const QString &path) {
  // "\\" is part of a file name here; only "/" separates folders.
  const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
  if (last < 0) return QString();
  QString name = path.mid(last + 1);
  // The limit counts UTF-16 units; when unit 256 opens a surrogate pair the cut falls at 255, so
  // no pair is split.
  if (name.size() > kFileNameLimit) {
    qsizetype cut = kFileNameLimit;
    if (name.at(cut - 1).isHighSurrogate()) --cut;  // never half a character
    name.truncate(cut);
  }
  return name;
}

}  // namespace varelune
