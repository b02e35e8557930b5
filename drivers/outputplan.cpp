#include "drivers/outputplan.h"

#include "common/paths.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace varelune::drivers {

QString replaceForms(QString text, const QStringList &forms, const QString &by) {
  for (const QString &form : forms) text.replace(form, by, Qt::CaseSensitive);
  return text;
}

QString replaceFinalExtension(const QString &fileName, const QString &extension,
                              const QString &by) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return fileName;
  if (fileName.mid(dot + 1).compare(extension, Qt::CaseInsensitive) != 0) return fileName;
  return fileName.left(dot) + by;
}

QString numberedName(const QString &fileName, int number) {
  const QString suffix = QStringLiteral(" (%1)").arg(number);
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return fileName + suffix;
  return fileName.left(dot) + suffix + fileName.mid(dot);
}

namespace {

// A file whose name does not end in its source's extension (a ".flac"
// added while the source is APE) must not keep it: the output would be
// named as another format.
QString named(const QString &replaced, const QString &extension, const QString &by) {
  const QString name = replaceFinalExtension(GetFileName(replaced), extension, by);
  if (name.isEmpty() || name.endsWith(by)) return name;
  return name + by;
}

}  // namespace

QString directOutputName(const SourceFormat &source, const QString &itemText,
                         const TargetFormat &target) {
  const QString extension = extensionOf(target);
  return named(replaceForms(itemText, formsOf(source), extension), lowerExtension(source),
               extension);
}

QString temporaryWavName(const SourceFormat &source, const QString &itemText) {
  QString path = itemText;
  path.replace(QStringLiteral("//"), QStringLiteral("/"));
  const QString wav = wavExtension();
  return named(replaceForms(path, formsOf(source), wav), lowerExtension(source), wav);
}

QString wavInputOutputName(const QString &temporaryName, const TargetFormat &target) {
  const QString extension = extensionOf(target);
  const QString wav = wavExtension();
  // The temporary name has no folder; give GetFileName one to find.
  return named(QLatin1Char('/') + replaceForms(temporaryName, {wav}, extension),
               wav.mid(1).toLower(), extension);
}

OutputPlanner::OutputPlanner(const QStringList &sourcePaths) {
  for (const QString &path : sourcePaths) {
    if (path.isEmpty()) continue;
    const Identity id = identify(path);
    sourcePaths_.insert(id.path);
    if (id.inode.first || id.inode.second) sourceInodes_.insert(id.inode);
  }
}

OutputPlanner::Identity OutputPlanner::identify(const QString &path) {
  Identity id;
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  if (!canonical.isEmpty()) {
    id.path = canonical;
  } else {
    // Not there yet: the canonical folder, so that links and "." still match.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    id.path = folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                               : folder + QLatin1Char('/') + info.fileName();
  }
  struct stat st {};
  // A second name of one file (a hard link, a folder that ignores case)
  // still names the same inode.
  if (::stat(QFile::encodeName(path).constData(), &st) == 0)
    id.inode = {static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino)};
  return id;
}

bool OutputPlanner::inSet(
    const Identity &id, const QSet<QString> &paths,
    const std::set<std::pair<unsigned long long, unsigned long long>> &inodes) const {
  if (paths.contains(id.path)) return true;
  return (id.inode.first || id.inode.second) && inodes.count(id.inode) > 0;
}

bool OutputPlanner::isSource(const QString &path) const {
  return inSet(identify(path), sourcePaths_, sourceInodes_);
}

bool OutputPlanner::isTemporary(const QString &path) const {
  return !path.isEmpty() && temporaryPaths_.contains(identify(path).path);
}

void OutputPlanner::take(const Identity &id, Use use) {
  claimedPaths_.insert(id.path);
  if (id.inode.first || id.inode.second) claimedInodes_.insert(id.inode);
  if (use == Use::Temporary) temporaryPaths_.insert(id.path);
}

void OutputPlanner::adopt(const QString &path, Use use) {
  if (!path.isEmpty()) take(identify(path), use);
}

QString OutputPlanner::claim(const QString &folderPrefix, const QString &fileName, Use use) {
  if (fileName.isEmpty()) return {};
  for (int number = 1;; ++number) {
    const QString candidate =
        folderPrefix + (number == 1 ? fileName : numberedName(fileName, number));
    const Identity id = identify(candidate);
    const bool source = inSet(id, sourcePaths_, sourceInodes_);
    // The designed output of a row names one of the batch's sources.
    if (source && number == 1 && use == Use::Output) return {};
    if (source || inSet(id, claimedPaths_, claimedInodes_)) continue;
    // A file from before the run: an output replaces it as it always did; a
    // temporary file, which is deleted later, must not.
    if (use == Use::Temporary && QFileInfo::exists(candidate)) continue;
    take(id, use);
    return candidate;
  }
}

bool looksWhole(const QString &path, qint64 headerBytes) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > headerBytes;
}

}  // namespace varelune::drivers
