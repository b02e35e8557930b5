#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "drivers/runseams.h"
#include "encoding/encoderoptions.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"

class QCheckBox;
class QComboBox;
class QDropEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace varelune::controls {
class XP_ProgressBar;
}

namespace varelune {
class SingleInstanceGuard;
class cMACAudioSimple;
}  // namespace varelune

namespace varelune::mainwindow {

// The batch list's small images.
class ImageList : public QObject {
 public:
  using QObject::QObject;
  QIcon ListImage(int index) const;
};

// The main window: batch list, options panel, ID3 panel and run control.
// It is the drivers' batch list and run control and the encoder routines'
// observer; the encoder work itself is done by the widget-free EncoderEngine.
class FrmMain : public QWidget,
                public varelune::drivers::BatchRows,
                public varelune::drivers::RunControl,
                public EncoderObserver {
  Q_OBJECT

 public:
  // instanceName: the single-instance socket (tests use one of their own).
  explicit FrmMain(const QString &instanceName = QString());
  ~FrmMain() override;

  // Start-up: the checks, the tray icon and the first state. A failed
  // check shows its message and ends the program (terminateProgram).
  void Form_Load();
  void Form_QueryUnload(bool &cancel);

  // Handlers, named control_event.
  void CmdCodeQuit_Click();
  void CmdCD_Click();
  void CmdWavFiles_Click();
  void CmdWavAll1_Click();
  void CmdWavAll2_Click();
  void ComIntSet_Click();
  void ComOutSet_Click();
  void LvEn_OLEDragDrop(const QStringList &files, Qt::DropActions allowedEffects);
  void LvEn_KeyUp(int keyCode);
  // The drop as the list receives it: taken only as a copy.
  void LvEn_DropEvent(QDropEvent *drop);
  void ChkID3_Click();
  void CmdID3_Click();
  void CmdID3CR_Click();
  void CmdWavStop_Click();
  // The end notice of a stopped run: how many files it made.
  static QString stoppedNotice(int made);
  void CmdWavStart_Click();
  void CmdFile_Click();
  void m_cMACAudio_Progress(float nPercentDone, bool &bCancel);

  // What the CD button opens; the program sets it (app/), the window knows
  // no CD window of its own.
  void setCdWindowOpener(std::function<void()> open);

  // Batch list.
  QString AddSingleFile(const QString &strName);
  void AddFilesDialog();
  static bool FileExists(const QString &path);
  static bool IsFolder(const QString &path);

  // The options panel as the encoder routines read it.
  varelune::encoding::EncoderOptions readOptions() const;
  EncoderEngine &engine() { return engine_; }

  // What a run uses from the window, read when it starts.
  varelune::drivers::RunSettings readRunSettings() const;

  // BatchRows
  int rowCount() const override;
  QString itemText(int row) const override;
  QString subItem1(int row) const override;
  void setSubItem1(int row, const QString &text) override;
  QString tag(int row) const override;
  void setTag(int row, const QString &text) override;

  // RunControl
  bool cancelled() const override { return Cancelled; }
  void pumpMessages() override;
  void MakeOutputFolder() override;
  void BeginConversion(varelune::drivers::RunOutcome &outcome) override;
  void EndConversion(const varelune::drivers::RunOutcome &outcome) override;
  void setStopEnabled(bool enabled) override;
  void ShowTrayBalloon(const QString &message, const QString &title) override;

  // EncoderObserver
  void setProgressBar(int value) override;
  void setProgressLabel(const QString &text) override;
  void notice(const QString &message) override;

  // Sets a drop-down list's selection from code and runs its change
  // handler, as the user's choice does, also when the index stays.
  void selectEntry(QComboBox *box, int index);

  bool Cancelled = false;

  // Controls, by their designed names.
  QPushButton *CmdCodeQuit = nullptr;
  QPushButton *CmdWavFiles = nullptr;
  QPushButton *CmdWavStop = nullptr;
  QPushButton *CmdWavStart = nullptr;
  QPushButton *CmdWavAll2 = nullptr;
  QPushButton *CmdWavAll1 = nullptr;
  QPushButton *CmdCD = nullptr;
  QComboBox *ComIntSet = nullptr;
  QComboBox *ComOutSet = nullptr;
  QCheckBox *ChkDelWav = nullptr;
  QWidget *Picture5 = nullptr;
  QLabel *Label1 = nullptr;
  QLabel *Label3 = nullptr;
  QFrame *Line1 = nullptr;
  QLabel *Image1 = nullptr;
  ImageList *ImageList1 = nullptr;
  QTreeWidget *LvEn = nullptr;
  QPushButton *CmdID3 = nullptr;
  QPushButton *CmdID3CR = nullptr;
  QFrame *FmWav2 = nullptr;
  QComboBox *ComWav1 = nullptr;
  QComboBox *ComWav2 = nullptr;
  QComboBox *ComWav3 = nullptr;
  QComboBox *ComWav4 = nullptr;
  QCheckBox *ChkCopyright = nullptr;
  QCheckBox *ChkOriginal = nullptr;
  QCheckBox *ChkCRC = nullptr;
  QLabel *LWav1 = nullptr;
  QLabel *LWav2 = nullptr;
  QLabel *LWav3 = nullptr;
  QLabel *LWav4 = nullptr;
  QLabel *LWav5 = nullptr;
  QLineEdit *FilePath = nullptr;
  QPushButton *CmdFile = nullptr;
  QLabel *LWav6 = nullptr;
  controls::XP_ProgressBar *EncProg = nullptr;
  QLabel *LWav7 = nullptr;
  QFrame *FrmID3 = nullptr;
  QCheckBox *ChkID3 = nullptr;
  QLineEdit *txtTitre = nullptr;
  QLineEdit *txtArtiste = nullptr;
  QLineEdit *txtAlbum = nullptr;
  QLineEdit *txtCommentaire = nullptr;
  QLineEdit *txtAnnee = nullptr;
  QComboBox *cmbGenra = nullptr;
  QLabel *FmWav8 = nullptr;
  QLabel *FmWav9 = nullptr;
  QLabel *FmWav10 = nullptr;
  QLabel *FmWav11 = nullptr;
  QLabel *FmWav12 = nullptr;
  QLabel *FmWav13 = nullptr;
  QLabel *LWav0 = nullptr;

  cMACAudioSimple *m_cMACAudio = nullptr;
  QString strLastFolder;

 protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void createControls();
  void createBanner();
  void createListAndButtons();
  void createOptionsFrame();
  void createId3Frame();
  void applyColours();
  void wireHandlers();
  void setFirstState();
  [[noreturn]] void startupFailure(const QString &message, bool errorIcon);
  void shutDown();
  // Ends the program; during a run, first ends the run as the stop command
  // does and ends the program when the driver has returned.
  void quitProgram();
  QTreeWidgetItem *rowItem(int row) const;
  void appendRow(const QString &key, const QString &path, qint64 size, bool sizeKnown);
  static QString GetFileName(const QString &path);

  QString instanceName_;
  std::function<void()> cdWindowOpener_;
  std::unique_ptr<varelune::SingleInstanceGuard> instanceGuard_;
  EncoderEngine engine_;
  QElapsedTimer clock_;
  qint64 lastAddPumpMs_ = -1;   // AddSingleFile's pump: at most once a second
  qint64 lastPumpMs_ = -1;      // the encoders' pump
  bool runOpen_ = false;        // between BeginConversion and the end notice
  bool driverRunning_ = false;  // inside the driver call of CmdWavStart_Click
  bool quitAfterRun_ = false;
  // The outcome of the run in progress, from BeginConversion to its own end.
  varelune::drivers::RunOutcome *runOutcome_ = nullptr;
};

}  // namespace varelune::mainwindow
