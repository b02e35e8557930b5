/*
 * Looks a disc up in the local folder database and passes the result through the same parsing as
 * an online lookup. For each category in order, findRangeFile picks the range file covering the
 * disc id's first byte, and readLocalQueryLine builds a "category discid title" line from it.
 * queryAnswer turns the collected lines into a 200, 202 or 210 answer for parseQueryResponse.
 * After a match is chosen, the file is found again for its category, and readLocalEntry copies the
 * entry. The entry is then wrapped as a read answer for isEntryAnswer and parseEntryResponse.
 */
#include "discora/cddb/localdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "discora/cddb/textcodec.h"
#include "discora/cddb/xmcd.h"

namespace varelune::cddb {
namespace {

int hexByte(const QString &text) {
  bool ok = false;
  const int value = text.toInt(&ok, 16);
  // Requires exactly two hex digits and no sign: "0f" gives 15, while "+f" and "1" give -1.
  return ok && text.size() == 2 && !text.startsWith(u'+') && !text.startsWith(u'-') ? value : -1;
}

bool isPlainName(const QString &name) {
  // The name must be a single path segment: no "/", and neither "." nor "..".
  return !name.isEmpty() && !name.contains(u'/') && name != u'.' && name != QStringLiteral("..");
}

QString rangeFilePath(const QString &folder, const QString &category, const QString &fileName) {
  return QDir(folder).filePath(category + u'/' + fileName);
}

// Trailing blanks (and the CR of a CR LF file) are not part of a line.
QString withoutTrailingBlanks(const QString &line) {
  qsizetype end = line.size();
  while (end > 0 &&
         (line.at(end - 1) == u' ' || line.at(end - 1) == u'\r' || line.at(end - 1) == u'\t')) {
    --end;
  }
  return line.left(end);
}

struct RangeFile {
  QStringList lines;
  // Stays -1 until a line holding the disc id is found; callers treat -1 as no entry.
  qsizetype idLine = -1;
};

// The file's lines and the first one holding the disc id. The search
// starts at the first line, so the first entry of a file is found by its
// marker line and keeps its header comments.
RangeFile openRangeFile(const QString &folder, const QString &category, const QString &fileName,
                        const QString &discId) {
  RangeFile file;
  // The category, file name and id are checked before any path is built, so only listed category
  // folders and plain file names are opened.
  if (!localCategories().contains(category) || !isPlainName(fileName) || discId.isEmpty()) {
    return file;
  }
  const QString text = readWholeFile(rangeFilePath(folder, category, fileName));
  if (text.isEmpty()) return file;
  file.lines = text.split(u'\n');
  for (QString &line : file.lines) line = withoutTrailingBlanks(line);
  for (qsizetype i = 0; i < file.lines.size(); ++i) {
    // Matches the id as a substring anywhere in the line; the first hit wins.
    if (file.lines.at(i).contains(discId)) {
      file.idLine = i;
      break;
    }
  }
  return file;
}

QString queryAnswer(const QStringList &matches, const QString &discId) {
  // Zero matches give a 202 line, one gives a 200 line and more give a 210 list ending in ".", the
  // same shapes a server sends, so parseQueryResponse handles them alike.
  if (matches.isEmpty()) return QStringLiteral("202 No match for disc ID ") + discId + u'.';
  if (matches.size() == 1) return QStringLiteral("200 ") + matches.first() + QStringLiteral("\r\n");
  QString answer =
      QStringLiteral("210 Found exact matches, list follows (until terminating `.')\r\n");
  for (const QString &line : matches) answer += line + QStringLiteral("\r\n");
  return answer + u'.';
}

}  // namespace

const QStringList &localCategories() {
  // Built once on first call; this order is the search order of queryLocalFiles.
  static const QStringList categories{
      QStringLiteral("blues"), QStringLiteral("country"),   QStringLiteral("classical"),
      QStringLiteral("data"),  QStringLiteral("folk"),      QStringLiteral("jazz"),
      QStringLiteral("misc"),  QStringLiteral("newage"),    QStringLiteral("reggae"),
      QStringLiteral("rock"),  QStringLiteral("soundtrack")};
  return categories;
}

QString readWholeFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return QString();
  return decodeLocalText(bytes);
}

QString findRangeFile(const QString &folder, const QString &category, const QString &discId) {
  // An id "10021302" gives first byte 0x10 = 16; an id whose first two characters are not hex
  // gives no file.
  const int first = hexByte(discId.left(2));
  if (first < 0 || !localCategories().contains(category)) return QString();
  QDir dir(QDir(folder).filePath(category));
  const QStringList names =
      dir.entryList({QStringLiteral("??to??")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &name : names) {
    const int low = hexByte(name.left(2));
    const int high = hexByte(name.right(2));
    // A name whose ends are not hex bytes ends the search with no file, even when a later name
    // would cover the byte.
    if (low < 0 || high < 0) return QString();
    // The range is inclusive: "10to1f" covers first bytes 16 to 31.
    if (low <= first && high >= first) return name;
  }
  return QString();
}

QString readLocalQueryLine(const QString &folder, const QString &category, const QString &fileName,
                           const QString &discId, const QString &endKey) {
  const RangeFile file = openRangeFile(folder, category, fileName, discId);
  if (file.idLine < 0) return QString();
  QString title;
  bool hasTitle = false;
  // Scans from the id line to the first line holding endKey. "DTITLE=" lines are concatenated, so
  // a title written over several lines comes back whole.
  for (qsizetype i = file.idLine; i < file.lines.size(); ++i) {
    const QString &line = file.lines.at(i);
    if (line.contains(endKey)) {
      return hasTitle ? category + u' ' + discId + u' ' + title : QString();
    }
    if (line.startsWith(QStringLiteral("DTITLE="))) {
      title += line.mid(7);
      hasTitle = true;
    }
  }
  return QString();  // the entry never ends
}

QString readLocalEntry(const QString &folder, const QString &category, const QString &fileName,
                       const QString &discId, const QString &endKey) {
  const RangeFile file = openRangeFile(folder, category, fileName, discId);
  if (file.idLine < 0) return QString();
  QString entry;
  // Starts after the id line, so the marker line is not part of the entry. Each line gets CR LF,
  // and "." follows the endKey line.
  for (qsizetype i = file.idLine + 1; i < file.lines.size(); ++i) {
    entry += file.lines.at(i) + QStringLiteral("\r\n");
    if (file.lines.at(i).contains(endKey)) return entry + u'.';
  }
  return QString();
}

void queryLocalFiles(const ClientSettings &settings, LookupResult &result,
                     LookupObserver &observer) {
  const QString &folder = settings.localFolder;
  // A missing folder is reported and leaves result untouched.
  if (folder.isEmpty() || !QFileInfo::exists(folder)) {
    observer.protocolError(kErrorLocalFolderMissing, localFolderMissingText(settings.language));
    return;
  }
  const QString endKey = QString::fromLatin1(kEndKey);
  QStringList matches;
  for (const QString &category : localCategories()) {
    const QString fileName = findRangeFile(folder, category, result.mediaId);
    if (fileName.isEmpty()) continue;
    const QString line = readLocalQueryLine(folder, category, fileName, result.mediaId, endKey);
    if (!line.isEmpty()) matches.append(line);
  }
  // Works on a copy, so the caller's settings keep their queryLocalDatabase value.
  ClientSettings local = settings;
  local.queryLocalDatabase = true;  // the chooser offers no submission
  // May set albumCategory and, for a list, mediaId from the chosen line. A refused match leaves
  // matchCode None, so the return value is not needed.
  parseQueryResponse(queryAnswer(matches, result.mediaId), local, result, observer);
  if (result.matchCode == MatchCode::None) return;
  // The range file is looked up again because the chosen category may differ from the last
  // category searched.
  const QString fileName = findRangeFile(folder, result.albumCategory, result.mediaId);
  const QString entry =
      readLocalEntry(folder, result.albumCategory, fileName, result.mediaId, endKey);
  // Wrapped like a server's read answer, so isEntryAnswer and parseEntryResponse treat local
  // entries as they treat online ones.
  const QString answer = QStringLiteral("210 ") + result.albumCategory + u' ' + result.mediaId +
                         QStringLiteral(" CD database entry follows (until terminating `.')\r\n") +
                         entry;
  // An entry that is gone or too large since its match line was read is
  // no match.
  if (!isEntryAnswer(answer, result.albumCategory, result.mediaId)) {
    result.matchCode = MatchCode::None;
    return;
  }
  parseEntryResponse(answer, result);
}

}  // namespace varelune::cddb
