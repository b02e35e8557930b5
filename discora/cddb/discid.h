#pragma once

// The CDDB disc id and the time arithmetic of a MediaTOC text: track start
// offsets and the lead-out in frames (75 a second, lead-in included),
// separated by single spaces.

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/base/result.h"

namespace varelune::cddb {

// Failure code of an arithmetic overflow (a disc length that does not fit).
constexpr int kErrorOverflow = 6;

// A MediaTOC read as the lookup reads it.
struct TocFields {
  QStringList parts;      // the text cut at single spaces, at most 100 parts
  QList<qint64> offsets;  // each part's leading decimal number, 0 when it has none
  int trackCount = 0;     // index of the lead-out part
};

// Trims the text; empty or without a space gives nothing.
std::optional<TocFields> readMediaToc(const QString &mediaToc);
// The decimal number at the start of a text (optional sign), 0 when none.
qint64 leadingNumber(const QString &text);

// The 8-digit lower-case disc id; "" for a TOC without a space; failure
// kErrorOverflow when the disc length leaves the 16-bit range.
Result<QString> calMediaId(const QString &mediaToc);
// Lead-out seconds minus first-track seconds; 0 for a TOC without a space.
Result<qint32> calAlbumLength(const QString &mediaToc);
// Each track's length in seconds (difference of frames / 75), separated by
// single spaces; "" for a TOC without a space.
Result<QString> calTrackLength(const QString &mediaToc);
// The same lengths as numbers.
QList<qint32> trackTimes(const TocFields &toc);
// Disc id, track count, the track offsets as written and the lead-out
// seconds, joined by "+": the arguments of the query command.
QString queryArgs(const TocFields &toc, const QString &mediaId);
// Minutes, ":", seconds in two digits (65 -> "1:05").
QString secondsToTimeString(qint16 seconds);

}  // namespace varelune::cddb
