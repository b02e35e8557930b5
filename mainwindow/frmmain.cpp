/*
 * Builds the main window, connects its controls and the audio wrapper's progress signal to their
 * handlers, and routes the batch list's drag, drop and key events through an event filter. The
 * constructor makes the controls, then the audio wrapper, hands the wrapper to the engine, and
 * only then wires the handlers, because the connections need every control pointer and the wrapper
 * to exist. selectEntry lets code change a drop-down list and still run the same handler that a
 * user's choice runs.
 */
#include "mainwindow/frmmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include "common/cmacaudiosimple.h"
#include "platform/shell/singleinstance.h"
#include "platform/shell/virtualkeys.h"

namespace varelune::mainwindow {

FrmMain::FrmMain(const QString &instanceName)
    : QWidget(nullptr), instanceName_(instanceName), engine_(*this) {
  setObjectName(QStringLiteral("FrmMain"));
  // AddSingleFile times its event pump against this clock, so the clock runs before any file can
  // be added.
  clock_.start();
  createControls();
  m_cMACAudio = new cMACAudioSimple(this);
  engine_.setApeWrapper(m_cMACAudio);
  wireHandlers();
}

FrmMain::~FrmMain() = default;

void FrmMain::wireHandlers() {
  connect(CmdCodeQuit, &QPushButton::clicked, this, &FrmMain::CmdCodeQuit_Click);
  connect(CmdCD, &QPushButton::clicked, this, &FrmMain::CmdCD_Click);
  connect(CmdWavFiles, &QPushButton::clicked, this, &FrmMain::CmdWavFiles_Click);
  connect(CmdWavAll1, &QPushButton::clicked, this, &FrmMain::CmdWavAll1_Click);
  connect(CmdWavAll2, &QPushButton::clicked, this, &FrmMain::CmdWavAll2_Click);
  connect(CmdWavStart, &QPushButton::clicked, this, &FrmMain::CmdWavStart_Click);
  connect(CmdWavStop, &QPushButton::clicked, this, &FrmMain::CmdWavStop_Click);
  connect(CmdFile, &QPushButton::clicked, this, &FrmMain::CmdFile_Click);
  connect(CmdID3, &QPushButton::clicked, this, &FrmMain::CmdID3_Click);
  connect(CmdID3CR, &QPushButton::clicked, this, &FrmMain::CmdID3CR_Click);
  connect(ChkID3, &QCheckBox::clicked, this, &FrmMain::ChkID3_Click);
  connect(m_cMACAudio, &cMACAudioSimple::Progress, this, &FrmMain::m_cMACAudio_Progress);
  // A user's pick comes through activated; a pick from code goes through selectEntry.
  connect(ComIntSet, &QComboBox::activated, this, &FrmMain::ComIntSet_Click);
  connect(ComOutSet, &QComboBox::activated, this, &FrmMain::ComOutSet_Click);
  // LvEn's drops and key releases reach LvEn_OLEDragDrop and LvEn_KeyUp
  // through eventFilter.
}

void FrmMain::selectEntry(QComboBox *box, int index) {
  {
    // Signals are blocked only while the index changes, so no connected slot fires. The blocker
    // ends with the inner block, before the handler below runs exactly once, whether or not the
    // index moved. A box other than ComIntSet or ComOutSet only has its index set.
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
  }
  if (box == ComIntSet)
    ComIntSet_Click();
  else if (box == ComOutSet)
    ComOutSet_Click();
}

void FrmMain::LvEn_DropEvent(QDropEvent *drop) {
  // Without a copy on offer the drop is refused, so that its source never
  // takes it as a move of the user's file.
  if (!(drop->possibleActions() & Qt::CopyAction)) {
    drop->ignore();
    return;
  }
  QStringList files;
  // Only local file URLs are passed on and the others are dropped silently. The drop is still
  // accepted when no local file remains.
  for (const QUrl &url : drop->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  LvEn_OLEDragDrop(files, drop->possibleActions());
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
}

bool FrmMain::eventFilter(QObject *watched, QEvent *event) {
  // Drag and drop events reach the viewport, not the tree. Returning true consumes them, so the
  // tree's own drop handling never sees them.
  if (watched == LvEn->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto *drag = static_cast<QDropEvent *>(event);
      if (drag->mimeData()->hasUrls() && (drag->possibleActions() & Qt::CopyAction)) {
        // A drop is only ever taken as a copy: the user's file stays where it is.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    if (event->type() == QEvent::Drop) {
      LvEn_DropEvent(static_cast<QDropEvent *>(event));
      return true;
    }
  }
  if (watched == LvEn && event->type() == QEvent::KeyRelease) {
    auto *key = static_cast<QKeyEvent *>(event);
    // Auto-repeated releases are skipped, so a held key acts once. The Qt key is converted for
    // LvEn_KeyUp.
    if (!key->isAutoRepeat()) LvEn_KeyUp(varelune::VirtualKeyCode(key->key()));
  }
  // Key releases are not consumed: after the handler they still reach the base filter.
  return QWidget::eventFilter(watched, event);
}

}  // namespace varelune::mainwindow
