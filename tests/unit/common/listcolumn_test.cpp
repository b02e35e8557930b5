/*
 * Checks that AutoSizeListColumn sets a tree widget's third column to the wider of the header's
 * size hint and the entries' size hint, widening or shrinking it, and that a two-column list or a
 * null pointer passes without failure. BatchList builds a shown three-column list, and add appends
 * one row whose third cell holds the given size text.
 */
#include "common/listcolumn.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace varelune;

namespace {

struct BatchList {
  BatchList() {
    list.setColumnCount(3);
    list.setHeaderLabels({QStringLiteral("檔案路徑"), QStringLiteral("檔案名稱"),
                          QStringLiteral("檔案大小 (位元組數)")});
    list.header()->setStretchLastSection(false);  // a stretched last column fills the view
    list.resize(1200, 300);
    list.show();
  }
  void add(const QString &size) {
    auto *item = new QTreeWidgetItem(&list);
    item->setText(0, QStringLiteral("/music/a.wav"));
    item->setText(1, QStringLiteral("a.wav"));
    item->setText(2, size);
  }
  QTreeWidget list;
};

TEST(AutoSizeListColumn, AWiderHeaderSetsTheWidth) {
  BatchList batch;
  batch.add(QStringLiteral("1 KB"));
  // Starting at 5 pixels, below both hints, means the result can only come from widening.
  batch.list.setColumnWidth(2, 5);
  AutoSizeListColumn(&batch.list);
  const int header = batch.list.header()->sectionSizeHint(2);
  EXPECT_EQ(batch.list.columnWidth(2), header);
  // The cast reaches the public sizeHintForColumn of QAbstractItemView, which QTreeView redeclares
  // as protected; the call still dispatches to the tree's own version.
  EXPECT_GT(header, static_cast<QAbstractItemView &>(batch.list).sizeHintForColumn(2));
}

TEST(AutoSizeListColumn, AWiderEntrySetsTheWidth) {
  BatchList batch;
  batch.add(QStringLiteral("1 KB"));
  batch.add(QString(80, QLatin1Char('8')) + QStringLiteral(" MB"));
  // Starting at 1000, wider than both hints, means the test sees the column narrowed to the
  // entries' width.
  batch.list.setColumnWidth(2, 1000);
  AutoSizeListColumn(&batch.list);
  const int entries = static_cast<QAbstractItemView &>(batch.list).sizeHintForColumn(2);
  EXPECT_GT(entries, batch.list.header()->sectionSizeHint(2));
  EXPECT_EQ(batch.list.columnWidth(2), entries);
  EXPECT_LT(entries, 1000);  // it also shrinks
}

TEST(AutoSizeListColumn, ListsWithoutAThirdColumnAreLeftAlone) {
  QTreeWidget list;
  list.setColumnCount(2);
  AutoSizeListColumn(&list);
  AutoSizeListColumn(nullptr);
  SUCCEED();
}

}  // namespace
