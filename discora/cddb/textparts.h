#pragma once

#include <QString>
#include <QStringList>

namespace varelune::cddb {

// The text without the blanks (U+0020 only) at its ends.
QString trimSpaces(const QString &text);

// A line cut at each sep (a single blank unless told) into at most `limit`
// parts, the last part keeping the rest of the line; limit 0 cuts at every sep.
QStringList splitLimited(const QString &line, qsizetype limit, QChar sep = u' ');

}  // namespace varelune::cddb
