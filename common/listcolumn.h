#pragma once

class QTreeView;

namespace varelune {

// Makes the list's third column (index 2) as wide as the wider of its
// widest entry and its header text.
void AutoSizeListColumn(QTreeView *list);

}  // namespace varelune
