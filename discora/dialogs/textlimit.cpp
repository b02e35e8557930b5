/*
 * Finds what one edit inserted by matching the longest common start and end of the texts before
 * and after it. It then keeps only as much of the insertion as the limit leaves room for.
 */
#include "discora/dialogs/textlimit.h"

#include <algorithm>

#include "discora/dialogs/entrywriter.h"

namespace varelune::discora {

LimitedText limitUserEdit(const QString &before, const QString &after, qsizetype limit) {
  if (after.size() <= limit || after.size() <= before.size()) return {after, -1, false};
  const qsizetype shorter = std::min(before.size(), after.size());
  qsizetype prefix = 0;
  while (prefix < shorter && before.at(prefix) == after.at(prefix)) ++prefix;
  qsizetype suffix = 0;
  while (suffix < shorter - prefix &&
         before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix)) {
    ++suffix;
  }
  // Never keep half of a surrogate pair at either edge of the insertion.
  if (prefix > 0 && after.at(prefix - 1).isHighSurrogate()) --prefix;
  if (suffix > 0 && after.at(after.size() - suffix).isLowSurrogate()) --suffix;
  const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
  // Example: limit 5, before "abc", after "abXYZc" gives prefix 2 and suffix 1, so room = 5 - 2 -
  // 1 = 2 characters are left for the inserted "XYZ".
  const qsizetype room = std::max<qsizetype>(0, limit - prefix - suffix);
  const QString kept = leftChars(inserted, room);
  return {after.left(prefix) + kept + after.right(suffix), prefix + kept.size(), true};
}

}  // namespace varelune::discora
