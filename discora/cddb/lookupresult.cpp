/*
 * Resets a lookup result to its defaults, keeping only its mediaId.
 */
#include "discora/cddb/lookupresult.h"

namespace varelune::cddb {

void LookupResult::reset() {
  const QString keptId = mediaId;
  *this = LookupResult();
  mediaId = keptId;
}

}  // namespace varelune::cddb
