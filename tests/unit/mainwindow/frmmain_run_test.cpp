/*
 * Drives FrmMain's conversion bracket and its helpers directly, with no encoder running. Each
 * RunBrackets test first installs a RecordingTray as the tray shell and adds a fresh tray icon, so
 * every notice the window sends lands in the tray's list in order. A test calls BeginConversion
 * with a RunOutcome, marks that outcome itself with fileMade, fail and finish, and then calls
 * EndConversion, so the notices and control states can be checked at each step. The later tests
 * cover the APE progress text, output folder creation, the file and folder checks and the CD
 * button hook.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "common/tray.h"
#include "controls/xp_progressbar.h"
#include "mainwindow/frmmain.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

using varelune::drivers::RunOutcome;
using varelune::mainwindow::FrmMain;

namespace {

// Exact text of the notice BeginConversion sends, compared whole, so any change to the shown
// message must be made here too.
const QString kBegin =
    QString::fromUtf8("轉檔中..請稍後...轉換時請勿強制終止程式，不然程式會無法正常運作！");
// Exact text of the success notice EndConversion sends when every file was made.
const QString kEnd = QString::fromUtf8("檔案轉換成功，您可以開啟轉換後的檔案並聆聽轉換後的效果！");

class RunBrackets : public ::testing::Test {
 protected:
  // The shell is installed before the Add so the add is recorded. TearDown undoes these steps in
  // reverse order.
  void SetUp() override {
    varelune::setTrayShell(&tray);
    // Zeroed and given id 1 before the Add, so each test starts from one freshly added icon.
    varelune::TrayIconData = {};
    varelune::TrayIconData.id = 1;
    varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Add, varelune::TrayIconData);
  }
  void TearDown() override {
    varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Delete, varelune::TrayIconData);
    // The Delete comes first, while the recording shell is still installed to receive it.
    varelune::setTrayShell(nullptr);
  }
  // Declared before window, so it is built first and destroyed after the window.
  RecordingTray tray;
  FrmMain window;
};

TEST_F(RunBrackets, BeginLocksTheWindowAndEndRestoresTheTarget) {
  // ComWav3 is moved to index 4 and the ID3 button is pressed before the run, so the end can be
  // seen to put the OGG layout back.
  window.selectEntry(window.ComOutSet, 3);  // OGG
  window.ComWav3->setCurrentIndex(4);
  window.CmdID3_Click();
  RunOutcome outcome;
  window.BeginConversion(outcome);
  // Begin sends exactly one notice, the begin text.
  EXPECT_EQ(tray.messages(), QStringList{kBegin});
  EXPECT_FALSE(window.FmWav2->isHidden());  // the options frame with the progress is shown
  // The options frame FmWav2 is in the list too: it stays shown but is disabled as a whole. The
  // object name is printed for whichever control fails.
  for (QWidget *w : std::initializer_list<QWidget *>{
           window.CmdCD, window.CmdCodeQuit, window.ComIntSet, window.ComOutSet, window.ChkDelWav,
           window.FmWav2, window.LWav0, window.ComWav3, window.ComWav4, window.CmdWavAll1,
           window.CmdWavAll2, window.CmdWavStart, window.CmdWavFiles, window.LvEn, window.FilePath,
           window.CmdFile, window.CmdID3})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(window.Cancelled);
  // The progress texts inside the locked frame keep their look.
  EXPECT_EQ(window.LWav7->palette().color(QPalette::Disabled, QPalette::WindowText),
            QColor(0x00, 0x00, 0xC0));
  EXPECT_EQ(window.LWav6->palette().color(QPalette::Disabled, QPalette::WindowText),
            window.LWav6->palette().color(QPalette::Active, QPalette::WindowText));

  // Set to 40 so the end can be seen to reset it to 0.
  window.EncProg->setValue(40);
  outcome.fileMade();
  outcome.finish();
  window.EndConversion(outcome);
  // count(kEnd) is 1, not just present, so a repeated notice would fail here.
  EXPECT_EQ(tray.messages().count(kEnd), 1);
  EXPECT_EQ(window.EncProg->value(), 0);
  EXPECT_EQ(window.LWav7->text(), QStringLiteral("0 %"));
  EXPECT_TRUE(window.ComWav3->isEnabled());
  EXPECT_TRUE(window.ComWav4->isEnabled());
  EXPECT_FALSE(window.ComWav1->isEnabled());  // the OGG layout again
  EXPECT_FALSE(window.CmdID3->isEnabled());
  // Back to index 0 even though index 4 was chosen before the run.
  EXPECT_EQ(window.ComWav3->currentIndex(), 0);
  EXPECT_TRUE(window.CmdWavStart->isEnabled());
  EXPECT_TRUE(window.LvEn->isEnabled());
  EXPECT_FALSE(window.CmdWavStop->isEnabled());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Varelune 2005 V1.2"));
}

// The end notice comes once, at the run's own end: a success only when
// every file was made, never after a stop (which the stop command records
// in the run's outcome at once), nothing after a failure.
TEST_F(RunBrackets, EndNoticeOnceAtTheRunsOwnEnd) {
  {
    RunOutcome outcome;
    window.BeginConversion(outcome);
    outcome.fileMade();
    // The stop unlocks the controls at once but sends no notice. The stopped notice waits for the
    // run's own end.
    window.CmdWavStop_Click();  // the stop's end unlocks the window only
    EXPECT_TRUE(window.Cancelled);
    EXPECT_TRUE(outcome.stopped());
    EXPECT_TRUE(window.CmdWavStart->isEnabled());
    EXPECT_EQ(tray.messages(), QStringList{kBegin});
    outcome.finish();
    window.EndConversion(outcome);  // the driver's end after the stop
    // The second EndConversion adds nothing: the list still holds one stopped notice, and its
    // count is 1 from the single fileMade.
    window.EndConversion(outcome);
    EXPECT_EQ(tray.messages(), (QStringList{kBegin, FrmMain::stoppedNotice(1)}));
    EXPECT_EQ(FrmMain::stoppedNotice(1),
              QString::fromUtf8("編碼已停止，共完成 1 個檔案；未完成的檔案沒有保留。"));
  }
  {
    // Notices are cleared between blocks so each block checks only its own run.
    tray.notices.clear();
    RunOutcome outcome;
    window.BeginConversion(outcome);
    outcome.fail();
    outcome.finish();
    window.EndConversion(outcome);
    // After fail, only the begin notice is present: a failure sends neither success nor stopped.
    EXPECT_EQ(tray.messages(), QStringList{kBegin});
  }
  {
    tray.notices.clear();
    RunOutcome outcome;
    window.BeginConversion(outcome);
    outcome.finish();
    window.EndConversion(outcome);
    // Two ends give one kEnd, which shows the end notice is sent once per run.
    window.EndConversion(outcome);
    EXPECT_EQ(tray.messages(), (QStringList{kBegin, kEnd}));
  }
}

TEST_F(RunBrackets, StopAfterAFailureOfTheRunShowsNoSuccess) {
  // The failure is the run's (an outside decoder), not an encoder routine's.
  RunOutcome outcome;
  window.BeginConversion(outcome);
  outcome.fail();
  window.CmdWavStop_Click();
  outcome.finish();
  window.EndConversion(outcome);
  EXPECT_EQ(tray.messages().count(kEnd), 0);
  // No fileMade was called, so the stopped notice reports 0 files, even though the run had already
  // failed.
  EXPECT_EQ(tray.messages().count(FrmMain::stoppedNotice(0)), 1);
}

TEST_F(RunBrackets, ApeProgressShowsOneDecimal) {
  bool cancel = false;
  // 0.125 becomes "12.5 %" in the label, while the bar takes the whole number 12.
  window.m_cMACAudio_Progress(0.125f, cancel);
  EXPECT_EQ(window.LWav7->text(), QStringLiteral("12.5 %"));
  EXPECT_EQ(window.EncProg->value(), 12);
  window.m_cMACAudio_Progress(0.0f, cancel);
  // Zero still keeps one decimal, unlike the "0 %" that EndConversion writes.
  EXPECT_EQ(window.LWav7->text(), QStringLiteral("0.0 %"));
  window.m_cMACAudio_Progress(1.0f, cancel);
  EXPECT_EQ(window.EncProg->value(), 100);
  // The progress handler never sets cancel itself.
  EXPECT_FALSE(cancel);
}

TEST_F(RunBrackets, OutputFolderIsMadeOneLevelOnly) {
  QTemporaryDir dir;
  window.FilePath->setText(dir.path() + QStringLiteral("/new"));
  window.MakeOutputFolder();
  EXPECT_TRUE(FrmMain::IsFolder(dir.path() + QStringLiteral("/new")));
  window.FilePath->setText(dir.path() + QStringLiteral("/a/b"));
  // /a does not exist, so creating /a/b fails quietly: no exception, and /a is not made either.
  window.MakeOutputFolder();
  EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/a")));
  EXPECT_FALSE(FrmMain::IsFolder(dir.path() + QStringLiteral("/missing")));
  // An empty path is not a folder.
  EXPECT_FALSE(FrmMain::IsFolder(QString()));
}

TEST_F(RunBrackets, FileExistsFindsOnlyOrdinaryFiles) {
  QTemporaryDir dir;
  const QString plain = dir.path() + QStringLiteral("/plain.wav");
  const QString hidden = dir.path() + QStringLiteral("/.hidden.wav");
  // Each QFile is closed when it goes out of scope, which leaves two empty files.
  for (const QString &path : {plain, hidden}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_TRUE(FrmMain::FileExists(plain));
  // A name starting with a dot is treated as hidden and is not found. A directory and an empty
  // path are not found either.
  EXPECT_FALSE(FrmMain::FileExists(hidden));
  EXPECT_FALSE(FrmMain::FileExists(dir.path()));
  EXPECT_FALSE(FrmMain::FileExists(QString()));
}

TEST_F(RunBrackets, CdButtonRunsWhatTheProgramSetAndNothingWithoutIt) {
  // With no opener set, the click does nothing and does not fail.
  window.CmdCD->click();  // nothing set: nothing happens
  int opened = 0;
  window.setCdWindowOpener([&] { ++opened; });
  window.CmdCD->click();
  EXPECT_EQ(opened, 1);
}

}  // namespace
