// The batch list: adding by the open dialog and by drops, removing, keys.
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

#include "common/bytesize.h"
#include "common/filedialog.h"
#include "common/listcolumn.h"
#include "common/paths.h"
#include "controls/liststriping.h"
#include "drivers/formats.h"
#include "encoding/formattables.h"
#include "mainwindow/frmmain.h"

using varelune::drivers::sourceFormat;
using varelune::encoding::text;

namespace varelune::mainwindow {

namespace {

// Each row keeps its data on column 0: under this role the tag that tag and setTag exchange, and
// under the next role the duplicate key that AddSingleFile checks.
constexpr int kTagRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;
// These two colours go to StripeListRows each time rows are added.
constexpr std::uint32_t kFillColour = 0xFAFAF6;
constexpr std::uint32_t kBandColour = 0xFAFAFE;

}  // namespace

QString FrmMain::GetFileName(const QString &path) {
  return varelune::GetFileName(path);
}

// Column 0 holds the full path with image 1. Column 1, which is hidden, holds the bare file name
// that subItem1 reads. Column 2 holds the formatted size only when sizeKnown; otherwise that cell
// stays blank.
void FrmMain::appendRow(const QString &key, const QString &path, qint64 size, bool sizeKnown) {
  auto *item = new QTreeWidgetItem(LvEn);
  item->setText(0, path);
  item->setIcon(0, ImageList1->ListImage(1));
  item->setData(0, kKeyRole, key);
  item->setText(1, GetFileName(path));
  if (sizeKnown) item->setText(2, varelune::FormatByteSize(static_cast<double>(size)));
}

QString FrmMain::AddSingleFile(const QString &strName) {
  const QFileInfo info(strName);
  // The method returns the key only when a new regular file is listed. For example, a new
  // "/m/a.wav" gets a row, is deselected and returns "/m/a.wav". A folder gets a row with a blank
  // size and returns before the buttons are touched. A missing path changes nothing.
  if (!info.exists()) return {};
  QString result;
  // A hidden file is not added, yet the list's buttons and stripes follow.
  if (!info.fileName().startsWith(QLatin1Char('.'))) {
    const qint64 now = clock_.elapsed();
    // The first call always pumps events; later calls pump only once more than 1000 ms have
    // passed. Calls at 0, 400 and 1200 ms pump at 0 and 1200.
    if (lastAddPumpMs_ < 0 || now - lastAddPumpMs_ > 1000) {
      lastAddPumpMs_ = now;
      QCoreApplication::processEvents();
    }
    // Keys are the exact path: Linux names differ by letter case.
    const QString key = strName;
    // This is a linear scan. Rows added by drops carry an empty key, so they never match here.
    for (int i = 0; i < LvEn->topLevelItemCount(); ++i)
      if (LvEn->topLevelItem(i)->data(0, kKeyRole).toString() == key) return {};
    const bool sizeKnown = info.isFile();
    appendRow(key, strName, info.size(), sizeKnown);
    if (!sizeKnown) return {};
    LvEn->topLevelItem(LvEn->topLevelItemCount() - 1)->setSelected(false);
    result = key;
  }
  CmdWavAll1->setEnabled(true);
  CmdWavAll2->setEnabled(true);
  CmdWavStart->setEnabled(true);
  controls::StripeListRows(LvEn, kFillColour, kBandColour);
  varelune::AutoSizeListColumn(LvEn);
  return result;
}

void FrmMain::AddFilesDialog() {
  varelune::FileDialogOptions options;
  options.initialFolder = strLastFolder;
  // When the current entry has no format, no filter is set.
  if (const auto *source = sourceFormat(ComIntSet->currentIndex()))
    options.filters = {{varelune::drivers::dialogDescription(*source),
                        {varelune::drivers::dialogPattern(*source)}}};
  options.filterIndex = 0;
  options.owner = this;
  options.multipleSelection = true;
  options.fileMustExist = true;
  const QStringList chosen = varelune::ShowFileDialog(options);
  if (chosen.isEmpty()) return;
  // Every chosen file lies in the folder the dialog showed.
  const QString &first = chosen.constFirst();
  // Everything up to and including the last slash is kept: "/home/u/a.wav" gives "/home/u/", and a
  // path with no slash gives an empty folder.
  strLastFolder = first.left(first.lastIndexOf(QLatin1Char('/')) + 1);
  for (const QString &path : chosen) AddSingleFile(path);
}

void FrmMain::CmdWavFiles_Click() {
  AddFilesDialog();
}

void FrmMain::LvEn_OLEDragDrop(const QStringList &files, Qt::DropActions allowedEffects) {
  // Files are taken when the drop offers a copy; they are only listed.
  if (!(allowedEffects & Qt::CopyAction)) return;
  const auto *source = sourceFormat(ComIntSet->currentIndex());
  const QString extension = source ? varelune::drivers::lowerExtension(*source) : QString();
  for (const QString &path : files) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The text after the last dot is lower-cased, so "Song.WAV" gives "wav"; a path with no dot is
    // compared whole. Dropped files are not checked for duplicates, hidden names or existence.
    const QString tail = (dot < 0 ? path : path.mid(dot + 1)).toLower();
    if (extension.isEmpty() || tail != extension) continue;
    const QFileInfo info(path);
    appendRow(QString(), path, info.size(), info.isFile());
  }
  controls::StripeListRows(LvEn, kFillColour, kBandColour);
  // The buttons are enabled even when no dropped file matched.
  CmdWavAll1->setEnabled(true);
  CmdWavAll2->setEnabled(true);
  CmdWavStart->setEnabled(true);
}

void FrmMain::CmdWavAll1_Click() {
  const int count = LvEn->topLevelItemCount();
  // Walking from the last row down means a deletion never shifts the positions of rows still to be
  // visited.
  for (int position = count - 1; position >= 0; --position) {
    // Handlers run between removals: every access is checked afresh.
    if (position >= LvEn->topLevelItemCount()) continue;
    QTreeWidgetItem *item = LvEn->topLevelItem(position);
    if (item && item->isSelected()) {
      delete item;
      QCoreApplication::processEvents();
    }
  }
  // If a current row remains after the removals, it is selected again.
  if (QTreeWidgetItem *current = LvEn->currentItem()) current->setSelected(true);
}

void FrmMain::CmdWavAll2_Click() {
  // With the list empty there is nothing to remove or start, so those buttons are disabled.
  LvEn->clear();
  CmdWavAll1->setEnabled(false);
  CmdWavAll2->setEnabled(false);
  CmdWavStart->setEnabled(false);
}

void FrmMain::ComIntSet_Click() {
  // A new source format empties the list and resets the target list to its first entry;
  // selectEntry then runs ComOutSet_Click.
  CmdWavAll2_Click();
  selectEntry(ComOutSet, 0);
}

void FrmMain::LvEn_KeyUp(int keyCode) {
  // Only key code 46 acts; any other release returns here.
  if (keyCode != 46) return;
  CmdWavAll1_Click();
  if (QTreeWidgetItem *current = LvEn->currentItem()) current->setSelected(true);
}

QTreeWidgetItem *FrmMain::rowItem(int row) const {
  // An out-of-range row gives nullptr, so the accessors below return an empty string or change
  // nothing for it.
  if (row < 0 || row >= LvEn->topLevelItemCount()) return nullptr;
  return LvEn->topLevelItem(row);
}

int FrmMain::rowCount() const {
  return LvEn->topLevelItemCount();
}
QString FrmMain::itemText(int row) const {
  const auto *item = rowItem(row);
  return item ? item->text(0) : QString();
}
QString FrmMain::subItem1(int row) const {
  const auto *item = rowItem(row);
  return item ? item->text(1) : QString();
}
void FrmMain::setSubItem1(int row, const QString &value) {
  if (auto *item = rowItem(row)) item->setText(1, value);
}
QString FrmMain::tag(int row) const {
  const auto *item = rowItem(row);
  return item ? item->data(0, kTagRole).toString() : QString();
}
void FrmMain::setTag(int row, const QString &value) {
  if (auto *item = rowItem(row)) item->setData(0, kTagRole, value);
}

}  // namespace varelune::mainwindow
