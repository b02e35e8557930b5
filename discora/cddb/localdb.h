#pragma once

// The local database: below the folder, one folder per category holding range
// files named like "00to0f" with the entries whose disc ids begin with a byte
// in that range. Read only.

#include <QString>
#include <QStringList>

#include "discora/cddb/client.h"

namespace varelune::cddb {

inline constexpr char kEndKey[] = "PLAYORDER=";

// The eleven categories in the order they are searched.
const QStringList &localCategories();

// The range file of category covering the disc id's first byte, or "".
QString findRangeFile(const QString &folder, const QString &category, const QString &discId);
// "category discid title" of the disc in that file, or "".
QString readLocalQueryLine(const QString &folder, const QString &category, const QString &fileName,
                           const QString &discId, const QString &endKey);
// The disc's entry as CR LF lines ending in ".", or "".
QString readLocalEntry(const QString &folder, const QString &category, const QString &fileName,
                       const QString &discId, const QString &endKey);
// The whole file decoded by decodeLocalText; "" when missing, empty or unreadable.
QString readWholeFile(const QString &path);

// The local lookup of result.mediaId: a missing folder is one protocolError
// kErrorLocalFolderMissing; otherwise matchCode and the entry fields are set
// as for an online lookup (several categories go through parseQueryResponse).
void queryLocalFiles(const ClientSettings &settings, LookupResult &result,
                     LookupObserver &observer);

}  // namespace varelune::cddb
