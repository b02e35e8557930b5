/*
 * Helpers for cutting protocol lines into fields and trimming only U+0020 blanks from their ends.
 */
#include "discora/cddb/textparts.h"

namespace varelune::cddb {

QString trimSpaces(const QString &text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first) == u' ') ++first;
  while (last > first && text.at(last - 1) == u' ') --last;
  return text.mid(first, last - first);
}

QStringList splitLimited(const QString &line, qsizetype limit, QChar sep) {
  QStringList parts = line.split(sep);
  if (limit > 0 && parts.size() > limit) {
    // Surplus parts are joined back into the last part: with limit 2, "a b c d" splits into four,
    // keeps "a" and rejoins "b c d".
    const QString rest = parts.mid(limit - 1).join(sep);
    parts.resize(limit - 1);
    parts.append(rest);
  }
  return parts;
}

}  // namespace varelune::cddb
