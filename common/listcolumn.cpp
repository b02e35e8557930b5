#include "common/listcolumn.h"

#include <QHeaderView>
#include <QTreeView>

namespace varelune {

void AutoSizeListColumn(QTreeView *list) {
  constexpr int kColumn = 2;
  if (!list || !list->model() || list->model()->columnCount() <= kColumn) return;
  // Qt sizes to the wider of the entries and the header, when the header shows.
  list->resizeColumnToContents(kColumn);
  if (list->header()->isHidden()) return;
  const int header = list->header()->sectionSizeHint(kColumn);
  if (list->columnWidth(kColumn) < header) list->setColumnWidth(kColumn, header);
}

}  // namespace varelune
