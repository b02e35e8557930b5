/*
 * Provides the RipWindow fixture for rip tests. SetUp takes the shared disc for the subclass's
 * discSpec(), points the program folder and tray shell at it, adds tray icon 1 and mends the disc.
 * TearDown undoes this, destroying the window first. A test calls openWindow, then chooseTarget
 * and tick, then rip. It checks files through output, name and whole, and leftover programs
 * through childProcesses, which reads /proc.
 */
#include "tests/integration/cdwindow/ripwindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>

#include "cdwindow/ripformats.h"
#include "common/tray.h"
#include "platform/shell/programfolder.h"

using namespace varelune::cdwindow;

namespace rip_testing {

QString ripDoneNotice() {
  return QString::fromUtf8("CD 音軌轉換成功，您可以開啟轉換後的檔案並聆聽轉換後的效果！");
}

QString ripBeginNotice(int target) {
  return QString::fromUtf8(target == kWmaTarget
                               ? "Varelune 2005 正在轉換音樂中...請稍後 ..."
                               : "正在轉換音樂中，請稍後...轉換時請勿強行中斷程式的運作！");
}

QStringList childProcesses(const QString &pid) {
  QStringList children;
  // Each thread of the process has its own task/<tid>/children file listing its child pids
  // separated by spaces, so the lists of all threads are joined; the default "self" reads the test
  // process itself.
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(tasks.filePath(task) + QStringLiteral("/children"));
    // A thread that ended between listing and opening is skipped.
    if (file.open(QIODevice::ReadOnly))
      children << QString::fromLatin1(file.readAll()).split(u' ', Qt::SkipEmptyParts);
  }
  return children;
}

void RipWindow::SetUp() {
  SharedDisc *disc = sharedDisc(discSpec());
  ASSERT_NE(disc, nullptr);
  drive = &disc->drive;
  programs = &disc->programs;
  ASSERT_TRUE(out.isValid());
  varelune::setProgramFolder(programs->path);
  varelune::setTrayShell(&tray);
  varelune::TrayIconData = {};
  varelune::TrayIconData.id = 1;
  varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Add, varelune::TrayIconData);
  ASSERT_TRUE(drive->mendBrokenDisc());
}

void RipWindow::TearDown() {
  // The window goes before the tray icon is deleted and the tray shell unhooked.
  window.reset();
  varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Delete, varelune::TrayIconData);
  varelune::setTrayShell(nullptr);
}

void RipWindow::openWindow(int driveIndex) {
  window = std::make_unique<frmConvert>();
  window->Form_Load();
  window->selectEntry(window->CDDrive, driveIndex);
  part = window->findChild<CdRipPart *>();
  ASSERT_NE(part, nullptr);
  part->FilePath->setText(out.path() + QLatin1Char('/'));
  window->show();
  // Notices raised while loading the form are dropped, so a test sees only those of its own rip.
  tray.messages.clear();
}

void RipWindow::chooseTarget(int target) {
  part->selectEntry(part->ComCodeSet, target);
}

void RipWindow::tick(const QList<int> &tracks) {
  for (int row = 0; row < window->LvCD->topLevelItemCount(); ++row) {
    // Row 0 is track 1; with tracks {2} only the second row is checked, and with {} every row is.
    const bool ticked = tracks.isEmpty() || tracks.contains(row + 1);
    window->LvCD->topLevelItem(row)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  }
}

QPushButton *RipWindow::startButton(int target) const {
  return target == kWmaTarget ? window->CmdConvertWma : window->CmdConvert;
}

void RipWindow::rip(int target, const std::function<void()> &during) {
  QTimer timer;
  if (during) {
    QObject::connect(&timer, &QTimer::timeout, &timer, during);
    // Interval 0 fires on each pass of the event loop, so `during` runs only while the click
    // handler pumps events, and it stops once the click returns.
    timer.start(0);
  }
  startButton(target)->click();
  timer.stop();
}

QString RipWindow::output(int track, int target) const {
  // For track 3 this is "<out>/音軌 3" followed by the target's extension.
  return out.filePath(QString::fromUtf8("音軌 %1").arg(track) +
                      QString::fromLatin1(ripTarget(target)->extension));
}

QString RipWindow::name(int track, int target) const {
  return QFileInfo(output(track, target)).fileName();
}

bool RipWindow::whole(int track, int target) const {
  // A 90 s track decoded as 90.05 s passes; 89.8 s fails the 0.12 s margin.
  return std::abs(decodedSeconds(output(track, target)) - trackSeconds()) < 0.12;
}

void RipWindow::expectNoProcessLeft() const {
  EXPECT_EQ(childProcesses(), QStringList()) << "a program of the rip is still there";
}

}  // namespace rip_testing
