#pragma once

#include <QString>

namespace varelune {

// True when the WMA encoder here takes the bit rate (bits per second): the
// designed 8 and 16 kbit entries are below its lowest rate.
bool wmaEncodesBitRate(int bitRate);

// The notice of a WMA rate the encoder refuses, which names that cause
// instead of blaming the source.
QString wmaBitRateNotice(int bitRate);

}  // namespace varelune
