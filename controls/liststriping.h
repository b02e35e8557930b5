#pragma once

#include <cstdint>

class QTreeWidget;

namespace varelune::controls {

// Alternating row colours through a tiled background two rows high: the
// upper row in fillColour, the lower in bandColour (&HBBGGRR). Only a list
// with at least one item is touched.
void StripeListRows(QTreeWidget *listView, std::uint32_t fillColour, std::uint32_t bandColour);

}  // namespace varelune::controls
