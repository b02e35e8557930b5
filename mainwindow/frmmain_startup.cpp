// Start-up, shut-down, the CD button and the window's first state.
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include "common/cmacaudiosimple.h"
#include "common/genres.h"
#include "common/modbass.h"
#include "common/paths.h"
#include "common/tray.h"
#include "common/version.h"
#include "encoding/formattables.h"
#include "mainwindow/audiostart.h"
#include "mainwindow/frmmain.h"
#include "platform/base/runfolders.h"
#include "platform/shell/messagebox.h"
#include "platform/shell/programfolder.h"
#include "platform/shell/singleinstance.h"
#include "platform/shell/terminate.h"

using varelune::MessageButtons;
using varelune::MessageIcon;
using varelune::encoding::text;

namespace varelune::mainwindow {

namespace {

const QString kTitle = QStringLiteral("Varelune 2005");

struct LibraryCheck {
  const char *file;
  const char *message;
};

// Tested in this order; the first one missing ends the program.
constexpr LibraryCheck kLibraryChecks[] = {
    {"/BassCD.Dll", "找不到 BassCD.Dll 檔案，請確定檔案是否毀損或遺失，請重新安裝本軟體！"},
    {"/BassEnc.Dll", "找不到 BassEnc.Dll 檔案，請確定檔案是否毀損或遺失，請重新安裝本軟體！"},
    {"/Bass.Dll", "找不到 Bass.Dll 檔案，請確定檔案是否毀損或遺失，請重新安裝本軟體！"},
};

}  // namespace

bool FrmMain::FileExists(const QString &path) {
  return varelune::FileExists(path);
}

void FrmMain::startupFailure(const QString &message, bool errorIcon) {
  varelune::showMessageBox(
      {message, kTitle, MessageButtons::Ok, errorIcon ? MessageIcon::Error : MessageIcon::None},
      this);
  varelune::terminateProgram(0);
}

void FrmMain::Form_Load() {
  const QString folder = varelune::programFolder();
  QDir::setCurrent(folder);

  if (!varelune::IsWindowsNT5())
    startupFailure(text("很抱歉！本軟體不支援 Windows 95 / 98 / ME！"), false);
  for (const LibraryCheck &check : kLibraryChecks)
    if (!FileExists(folder + QLatin1String(check.file))) startupFailure(text(check.message), true);

  // What the program began ahead (app/main.cpp) is taken here, in order.
  const std::optional<BOOL> openedAhead = finishAudioStart();
  const QString versionMessage = text("BASS 版本錯誤，本軟體使用的版本是 2.1 版，請重新安裝本軟體");
  // A library file that is there but cannot be loaded is as wrong as one
  // of another version.
  if (!varelune::bassLibrariesLoaded() && !varelune::loadBassLibraries(folder).ok())
    startupFailure(versionMessage, true);
  if (!acceptedBassVersion(varelune::bass().BASS_GetVersion()))
    startupFailure(versionMessage, true);
  const BOOL opened =
      openedAhead ? *openedAhead : varelune::bass().BASS_Init(1, 44100, 0, this, nullptr);
  if (opened == 0)
    startupFailure(text("系統初始化錯誤，請確定 BSSS.DLL 版本是否正確，或者請重新安裝本軟體！"),
                   true);

  instanceGuard_ = instanceName_.isEmpty()
                       ? std::make_unique<varelune::SingleInstanceGuard>()
                       : std::make_unique<varelune::SingleInstanceGuard>(instanceName_);
  if (instanceGuard_->anotherInstanceRunning())
    startupFailure(text("目前程式正在執行中，請注意一下是否有常駐在工具列下！"), false);

  // The icon takes no clicks; no notice shows at start-up.
  varelune::NotifyIconData &tray = varelune::TrayIconData;
  tray = {};
  tray.owner = this;
  tray.id = 1;
  // No icon named: the window's own shows, and no theme is searched.
  tray.tip = kTitle;
  varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Add, tray);
  // What a hard end left in the last runs' folders goes once the window
  // shows (the first round of events), on a thread of its own: the window
  // needs none of it.
  QTimer::singleShot(0, this, [] { varelune::base::sweepRememberedRunFoldersInBackground(); });

  setFirstState();
}

void FrmMain::setFirstState() {
  // One call for the whole list: the window is not shown yet, so a round of
  // events per genre only delayed it.
  QStringList genres;
  genres.reserve(varelune::kGenreCount + 1);
  for (int n = 0; n < varelune::kGenreCount; ++n)
    genres << varelune::GenreName(static_cast<std::uint8_t>(n));
  genres << text("無");
  cmbGenra->addItems(genres);
  cmbGenra->setCurrentIndex(148);
  for (QComboBox *box : {ComWav1, ComWav2, ComWav3, ComWav4}) box->setCurrentIndex(0);
  selectEntry(ComIntSet, 0);
  selectEntry(ComOutSet, 0);
  ComOutSet_Click();
}

void FrmMain::shutDown() {
  varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Delete, varelune::TrayIconData);
  if (varelune::bassLibrariesLoaded()) {
    varelune::bass().BASS_Stop();
    varelune::bass().BASS_Free();
  }
  varelune::terminateProgram(0);
}

void FrmMain::quitProgram() {
  if (!driverRunning_) {
    shutDown();
    return;
  }
  // The close came in a message-pump step of a run: every output is closed
  // by the stop and the driver's own end before the program goes.
  quitAfterRun_ = true;
  if (!Cancelled) CmdWavStop_Click();
}

void FrmMain::Form_QueryUnload(bool &cancel) {
  const auto answer = varelune::showMessageBox(
      {text("你確定要離開嗎?"), kTitle, MessageButtons::OkCancel, MessageIcon::Question}, this);
  if (answer == varelune::MessageAnswer::Ok) quitProgram();
  cancel = true;
}

void FrmMain::closeEvent(QCloseEvent *event) {
  bool cancel = false;
  Form_QueryUnload(cancel);
  if (cancel)
    event->ignore();
  else
    event->accept();
}

void FrmMain::CmdCodeQuit_Click() {
  const auto answer = varelune::showMessageBox(
      {text("確定要結束Varelune嗎？"), kTitle, MessageButtons::YesNo, MessageIcon::None}, this);
  if (answer == varelune::MessageAnswer::Yes) quitProgram();
}

void FrmMain::CmdCD_Click() {
  if (cdWindowOpener_) cdWindowOpener_();
}

void FrmMain::setCdWindowOpener(std::function<void()> open) {
  cdWindowOpener_ = std::move(open);
}

}  // namespace varelune::mainwindow
