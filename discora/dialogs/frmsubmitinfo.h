#pragma once

// The submission editor frmSubmitInfo: album fields, one title box bound to
// the current track, the list of all titles, a notes box per track, and the
// entry it writes on Submit. The instance lives as long as its control; its
// window is made when it is first touched and destroyed when it closes.

#include <array>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "discora/dialogs/dialogwindow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace varelune::discora {

class LimitedLineEdit;
class LimitedTextEdit;
class MouseDownList;

class SubmitInfoWindow : public DialogWindow {
 public:
  SubmitInfoWindow();

  QGroupBox *Frame1;
  QWidget *Frame1pic;
  QLabel *Label1;
  LimitedLineEdit *strArtist;
  QLabel *Label2;
  LimitedLineEdit *strAlbum;
  QLabel *Label3;
  QComboBox *cboCategory;
  QLabel *Label4;
  LimitedLineEdit *strYear;
  QLabel *Label5;
  QComboBox *cboGenre;
  QLabel *Label6;
  LimitedTextEdit *strNotes;
  QGroupBox *Frame2;
  QWidget *Frame2pic;
  QLabel *lblTrack;
  LimitedLineEdit *strTrack;
  std::array<QPushButton *, 2> cmdTrack;
  QRadioButton *optTrk;
  QRadioButton *optExt;
  MouseDownList *lstList;
  LimitedTextEdit *strTrkNotes;
  QLabel *lblError;
  QPushButton *cmdText;
  QPushButton *cmdSubmit;
  QPushButton *cmdCancel;

 private:
  void createAlbumFields();
  void createTrackFields();
  void createButtons();
  void setTabOrder();
};

class frmSubmitInfo final : public QObject {
 public:
  static constexpr int kExtNotes = 101;

  frmSubmitInfo();
  ~frmSubmitInfo() override;

  // The window, loaded on first touch (the caller's presetting does so).
  SubmitInfoWindow &form();
  // The window while it is loaded (tests drive it), else nullptr.
  SubmitInfoWindow *window() const { return window_; }

  // Shows the editor modally; the category, "*" and the entry, or "".
  QString SubmitData(const QString &strTOC, const QString &strCdId, const QString &strApp,
                     qint16 iRev);
  // ExtNotes(idx) = ExtNote; false (index error, nothing changed) outside 0 to 100.
  bool AddNotes(qint16 idx, const QString &ExtNote);

  const QString &entryResult() const { return EntryResult; }
  qint16 currentTrack() const { return CurrentTrack; }
  const QString &extNote(int idx) const { return ExtNotes.at(idx); }

  // Handlers, public as the key-up handler of the design is.
  void Form_KeyPress(int &KeyAscii);
  void strTrkNotes_KeyUp(int keycode, int shift);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void wireHandlers();
  void Form_Load();
  void optTrk_Click();
  void optExt_Click();
  void strTrack_GotFocus();
  void strTrack_LostFocus();
  void strTrack_Click();
  void cmdTrack_Click(int Index);
  void lstList_MouseDown();
  void strTrkNotes_Change();
  void cmdSubmit_Click();
  void cmdCancel_Click();
  void cmdText_Click();

  void CommitTrackTitle();
  bool ValidateEntry();
  void ImportCdText(const QStringList &parts);
  QString buildEntry();
  // Track label rule: lblTrack names this track.
  void setTrackLabel(int track);
  // Select item k - 1, then showTrack(k).
  void makeTrackCurrent(int track);
  // CurrentTrack = k, named by the label, its title and note in their boxes.
  void showTrack(int track);
  void selectTrackListView();
  QString listItem(int row) const;
  void replaceListItem(int row, const QString &text);
  void showMessage(const QString &text, bool red);

  QString EntryResult;
  QString strTOC_;
  QString strCdId_;
  QString strApp_;
  qint16 iRev_ = 0;
  QStringList TocParts;
  qint16 TrackCount = 0;
  QStringList ExtNotes;
  qint16 CurrentTrack = 0;
  bool TitleEdited = false;
  bool TitleHasFocus = false;
  QPointer<SubmitInfoWindow> window_;
};

}  // namespace varelune::discora
