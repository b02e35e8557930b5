#pragma once

#include <QString>
#include <QStringList>

namespace varelune::cddb {

// The text without the blanks (U+0020 only) at its ends.
QString trimSpaces(const QString &text);

// A line cut at single blanks into at most `limit` parts, the last part
// keeping the rest of the line.
QStringList splitLimited(const QString &line, int limit);

}  // namespace varelune::cddb
