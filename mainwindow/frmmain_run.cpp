// Run brackets, the stop and start commands, the output folder and the
// progress displays.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

#include "common/cmacaudiosimple.h"
#include "common/filedialog.h"
#include "common/outputfolder.h"
#include "common/runevents.h"
#include "common/tray.h"
#include "controls/xp_progressbar.h"
#include "drivers/conversiondrivers.h"
#include "encoding/failurenotice.h"
#include "encoding/formattables.h"
#include "mainwindow/frmmain.h"
#include "platform/shell/programfolder.h"

using varelune::encoding::text;

namespace varelune::mainwindow {

namespace {
const QString kTitle = QStringLiteral("Varelune 2005");
// The encoders pump once per block; events are processed at most this often.
constexpr qint64 kPumpIntervalMs = 10;
}  // namespace

bool FrmMain::IsFolder(const QString &path) {
  return varelune::isFolder(path);
}

void FrmMain::MakeOutputFolder() {
  // A failure is the encoders' to report.
  varelune::makeOutputFolder(FilePath->text());
}

void FrmMain::BeginConversion(varelune::drivers::RunOutcome &outcome) {
  ShowTrayBalloon(text("轉檔中..請稍後...轉換時請勿強制終止程式，不然程式會無法正常運作！"),
                  kTitle);
  CmdID3CR_Click();
  for (QWidget *w : std::initializer_list<QWidget *>{
           CmdCD,       CmdCodeQuit, ComIntSet,    ComOutSet,   ChkDelWav, FmWav2,     LWav0,
           LWav1,       LWav2,       LWav3,        LWav4,       LWav5,     ComWav1,    ComWav2,
           ComWav3,     ComWav4,     ChkCopyright, ChkOriginal, ChkCRC,    CmdWavAll1, CmdWavAll2,
           CmdWavStart, CmdWavFiles, LvEn,         FilePath,    CmdFile,   CmdID3})
    w->setEnabled(false);
  QDir::setCurrent(varelune::programFolder());
  Cancelled = false;
  runOpen_ = true;
  runOutcome_ = &outcome;
}

void FrmMain::EndConversion(const varelune::drivers::RunOutcome &outcome) {
  EncProg->setValue(0);
  LWav7->setText(QStringLiteral("0 %"));
  for (QWidget *w : std::initializer_list<QWidget *>{CmdID3, CmdCD, CmdCodeQuit, ComIntSet,
                                                     ComOutSet, ChkDelWav})
    w->setEnabled(true);
  ComOutSet_Click();
  for (QWidget *w :
       std::initializer_list<QWidget *>{FmWav2, LWav0, CmdWavAll1, CmdWavAll2, CmdWavStart,
                                        CmdWavFiles, LvEn, LWav5, FilePath, CmdFile})
    w->setEnabled(true);
  CmdWavStop->setEnabled(false);
  // The end notice comes once per run, at the run's own end, when what was
  // made is known; only a run in which every file was made is a success.
  if (runOpen_ && outcome.finished()) {
    switch (outcome.end()) {
      case varelune::drivers::RunEnd::Completed:
        ShowTrayBalloon(text("檔案轉換成功，您可以開啟轉換後的檔案並聆聽轉換後的效果！"), kTitle);
        break;
      case varelune::drivers::RunEnd::Stopped:
        ShowTrayBalloon(stoppedNotice(outcome.made()), kTitle);
        break;
      case varelune::drivers::RunEnd::Failed:
        break;  // each failed file had its own notice
    }
    runOpen_ = false;
  }
  if (&outcome == runOutcome_ && outcome.finished()) runOutcome_ = nullptr;
  setWindowTitle(QStringLiteral("Varelune 2005 V1.2"));
}

QString FrmMain::stoppedNotice(int made) {
  return text("編碼已停止，共完成 %1 個檔案；未完成的檔案沒有保留。").arg(made);
}

void FrmMain::CmdWavStop_Click() {
  Cancelled = true;
  // The run's outcome knows of the stop before anything reads it.
  if (runOutcome_) runOutcome_->stop();
  if (m_cMACAudio && m_cMACAudio->Processing()) m_cMACAudio->Cancel();
  engine_.StopEncoders();
  varelune::drivers::RunOutcome none;
  none.stop();
  EndConversion(runOutcome_ ? *runOutcome_ : none);
}

void FrmMain::CmdWavStart_Click() {
  if (LvEn->topLevelItemCount() == 0) {
    ShowTrayBalloon(text("很抱歉，清單並沒有音樂可供轉換！"), kTitle);
    return;
  }
  const int position = ComIntSet->currentIndex();
  if (position < 0 || position > 14) return;
  // A click in a pump step of a running driver (a stop has enabled the
  // button again) starts nothing: the drivers take one run at a time, and
  // the flag and a pending quit stay with the call whose driver runs.
  if (driverRunning_) return;
  engine_.setOptions(readOptions());
  driverRunning_ = true;
  varelune::drivers::runConversion(position, {*this, *this, engine_, readRunSettings()});
  driverRunning_ = false;
  if (quitAfterRun_) shutDown();
}

void FrmMain::CmdFile_Click() {
  const QString folder = varelune::BrowseForFolder(text("請選擇存檔路徑"));
  if (!folder.isEmpty()) FilePath->setText(folder);
}

void FrmMain::m_cMACAudio_Progress(float nPercentDone, bool &) {
  const float x = nPercentDone * 100.0f;
  setProgressLabel(QString::number(static_cast<double>(x), 'f', 1) + QStringLiteral(" %"));
  setProgressBar(static_cast<int>(std::nearbyint(x)));
  // The stop button is on while the codec works: its click must reach the
  // stop command, which cancels through the wrapper's kill flag.
  if (CmdWavStop->isEnabled()) pumpMessages();
}

void FrmMain::setProgressBar(int value) {
  EncProg->setValue(value);
}

void FrmMain::setProgressLabel(const QString &value) {
  LWav7->setText(value);
  // The thread may be blocked in a library call: show the text now.
  LWav7->repaint();
}

void FrmMain::notice(const QString &message) {
  ShowTrayBalloon(message, kTitle);
}

void FrmMain::ShowTrayBalloon(const QString &message, const QString &title) {
  // A file's failure stays to be read after the run.
  varelune::ShowTrayBalloon(message, title, varelune::encoding::noticeKind(message));
}

void FrmMain::pumpMessages() {
  const qint64 now = clock_.elapsed();
  if (lastPumpMs_ >= 0 && now - lastPumpMs_ < kPumpIntervalMs) return;
  lastPumpMs_ = now;
  varelune::pumpRunEvents();
}

void FrmMain::setStopEnabled(bool enabled) {
  CmdWavStop->setEnabled(enabled);
}

varelune::drivers::RunSettings FrmMain::readRunSettings() const {
  varelune::drivers::RunSettings settings;
  settings.targetPosition = ComOutSet->currentIndex();
  settings.outputFolder = FilePath->text();
  settings.deleteTempWav = ChkDelWav->isChecked();
  settings.id3 = ChkID3->isChecked();
  settings.id3Texts = {txtTitre->text(), txtArtiste->text(),     txtAlbum->text(),
                       txtAnnee->text(), txtCommentaire->text(), cmbGenra->currentText()};
  return settings;
}

}  // namespace varelune::mainwindow
