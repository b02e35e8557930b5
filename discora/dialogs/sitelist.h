#pragma once

// The rows of the server chooser: the site, the latitude, the longitude and
// the description, separated by tabs. Tab stops of the list's own font put
// the description beyond the list's right edge; this draws each part in a
// column of its own, as wide as that column's widest text, the description
// in the rest of the row, or on a second line where it does not fit there.

#include <QList>
#include <QRect>
#include <QStyledItemDelegate>

class QListWidget;

namespace varelune::discora {

class SiteListDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // Draws the rows of list; the list keeps its vertical scroll bar only.
  explicit SiteListDelegate(QListWidget *list);

  // Where each tab-separated part of the row at index is drawn inside
  // rowRect (the row's rectangle in the list's viewport).
  QList<QRect> cellRects(const QRect &rowRect, const QModelIndex &index) const;

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

 private:
  struct Layout {
    QList<int> widths;  // of the columns before a row's last part
    bool oneLine = true;
  };
  Layout layout(int rowWidth) const;

  QListWidget *list_;
};

}  // namespace varelune::discora
