/*
 * Paints alternating row colours into a list's background. A tile two rows tall, upper half in the
 * fill colour and lower half in the band colour, becomes the palette's Base brush, and the view
 * repeats that brush down its viewport.
 */
#include "controls/liststriping.h"

#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include "controls/bgrcolor.h"

namespace varelune::controls {

void StripeListRows(QTreeWidget *listView, std::uint32_t fillColour, std::uint32_t bandColour) {
  if (!listView || listView->topLevelItemCount() == 0) return;
  QTreeWidgetItem *first = listView->topLevelItem(0);
  int h = listView->visualItemRect(first).height();
  // Before the list is laid out, the first item's drawn rectangle can be empty, so the row's size
  // hint is used instead. With neither, the list is left unchanged.
  if (h <= 0) h = listView->sizeHintForRow(0);
  if (h <= 0) return;
  QPixmap tile(10, 2 * h);
  tile.fill(colorFromBgr(fillColour));
  {
    QPainter painter(&tile);
    painter.fillRect(0, h, 10, h, colorFromBgr(bandColour));
  }
  // The viewport starts below the header, so the tile falls on the rows.
  QPalette palette = listView->palette();
  palette.setBrush(QPalette::Base, QBrush(tile));
  listView->setPalette(palette);
}

}  // namespace varelune::controls
