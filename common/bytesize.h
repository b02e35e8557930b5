#pragma once

#include <QString>

namespace varelune {

// The size text of the batch list: " 位元" below 1004 bytes, then KB, MB and
// GB, each from about 0.98 of its unit, with at most two decimals. Empty
// for a value that is not a number.
QString FormatByteSize(double bytes);

}  // namespace varelune
