#include "discora/dialogs/sitelist.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QListWidget>
#include <QPainter>

namespace varelune::discora {
namespace {

constexpr int kMargin = 3;   // inside the row, at both ends
constexpr int kGap = 8;      // between two columns
constexpr int kIndent = 12;  // of a description on a line of its own
constexpr int kSmallestColumn = 30;

QStringList partsOf(const QString &row) {
  return row.split(u'\t');
}

// Whole pixels that hold the text: eliding measures the fractional width.
int textWidth(const QFontMetricsF &metrics, const QString &text) {
  return int(std::ceil(metrics.horizontalAdvance(text))) + 1;
}

}  // namespace

SiteListDelegate::SiteListDelegate(QListWidget *list) : QStyledItemDelegate(list), list_(list) {
  list->setItemDelegate(this);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

SiteListDelegate::Layout SiteListDelegate::layout(int rowWidth) const {
  const QFontMetricsF metrics(list_->font());
  Layout layout;
  // The columns before a row's last part, each as wide as its widest text.
  for (int row = 0; row < list_->count(); ++row) {
    const QStringList parts = partsOf(list_->item(row)->text());
    if (layout.widths.size() < parts.size() - 1) layout.widths.resize(parts.size() - 1, 0);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
      layout.widths[i] = std::max(layout.widths[i], textWidth(metrics, parts[i]));
  }
  const int available = rowWidth - 2 * kMargin;
  int fixed = 0;
  for (int width : layout.widths) fixed += width + kGap;
  // Too little room for the fixed columns: the site column (the widest)
  // gives way, its host name elided.
  if (!layout.widths.isEmpty() && fixed > available) {
    layout.widths[0] = std::max(kSmallestColumn, layout.widths[0] - (fixed - available));
    fixed = 0;
    for (int width : layout.widths) fixed += width + kGap;
  }
  // A description that does not fit beside them puts every description on
  // a line of its own, so that the rows keep one look.
  for (int row = 0; row < list_->count() && layout.oneLine; ++row) {
    const QStringList parts = partsOf(list_->item(row)->text());
    if (parts.size() < 2) continue;
    int used = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) used += layout.widths[i] + kGap;
    if (used + textWidth(metrics, parts.last()) > available) layout.oneLine = false;
  }
  return layout;
}

QList<QRect> SiteListDelegate::cellRects(const QRect &rowRect, const QModelIndex &index) const {
  const QStringList parts = partsOf(index.data(Qt::DisplayRole).toString());
  const Layout columns = layout(rowRect.width());
  const int left = rowRect.left() + kMargin;
  const int right = rowRect.right() - kMargin;
  const bool split = !columns.oneLine && parts.size() > 1;
  const int lineHeight = split ? rowRect.height() / 2 : rowRect.height();
  QList<QRect> cells;
  int x = left;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i + 1 == parts.size()) {
      // The row's last part: the rest of its line, or a line of its own.
      if (split) {
        const int start = left + kIndent;
        cells << QRect(start, rowRect.top() + lineHeight, std::max(0, right - start + 1),
                       rowRect.height() - lineHeight);
      } else {
        cells << QRect(x, rowRect.top(), std::max(0, right - x + 1), lineHeight);
      }
    } else {
      const int width = std::max(0, std::min(columns.widths[i], right - x + 1));
      cells << QRect(x, rowRect.top(), width, lineHeight);
      x += width + kGap;
    }
  }
  return cells;
}

void SiteListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  background.text.clear();
  const QWidget *widget = option.widget;
  QStyle *style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

  const QStringList parts = partsOf(index.data(Qt::DisplayRole).toString());
  const QList<QRect> cells = cellRects(option.rect, index);
  const bool selected = option.state & QStyle::State_Selected;
  painter->save();
  painter->setFont(option.font);
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const QFontMetrics metrics(option.font);
  for (qsizetype i = 0; i < parts.size() && i < cells.size(); ++i) {
    const QString shown = metrics.elidedText(parts[i], Qt::ElideRight, cells[i].width());
    painter->drawText(cells[i], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }
  painter->restore();
}

QSize SiteListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
  // As wide as the list shows; two lines where the description has its own.
  const int width = list_->viewport()->width();
  const int line = std::max(QStyledItemDelegate::sizeHint(option, index).height(),
                            QFontMetrics(option.font).height() + 2);
  const bool split =
      !layout(width).oneLine && partsOf(index.data(Qt::DisplayRole).toString()).size() > 1;
  return {width, split ? 2 * line : line};
}

}  // namespace varelune::discora
