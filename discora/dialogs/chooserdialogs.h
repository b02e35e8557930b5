#pragma once

// The server chooser frmServerSites and the match chooser frmFuzzyMatch:
// one list filled by the caller, the number of the chosen line returned.
// An instance lives as long as its control; its window is made when it is
// first touched and destroyed when it closes.

#include <QPointer>
#include <QString>

#include "discora/dialogs/dialogwindow.h"

class QListWidget;
class QPushButton;

namespace varelune::discora {

struct LanguageText;

class ChooserWindow : public DialogWindow {
 public:
  using DialogWindow::DialogWindow;
  QListWidget *lstList = nullptr;
  QPushButton *cmdSelect = nullptr;
  QPushButton *cmdSubmit = nullptr;  // the match chooser's only
};

class ListChooser {
 public:
  virtual ~ListChooser();
  // lstList.AddItem: loads the window on first touch.
  void AddItem(const QString &line);
  // The window while it is loaded (tests drive it), else nullptr.
  ChooserWindow *window() const { return window_; }

 protected:
  ChooserWindow &form();
  // Shows the window modally with the first line selected; returns the choice.
  qint16 showModal();
  void close();
  // The window with its controls at their designed places.
  virtual ChooserWindow *createControls() = 0;
  virtual void wireHandlers(ChooserWindow &window) = 0;
  virtual const LanguageText &caption() const = 0;
  // Position and title by PopUpTop, PopUpLeft and CurrentLanguage.
  void Form_Load();
  void cmdSelect_Click();

  qint16 choice_ = 0;

 private:
  QPointer<ChooserWindow> window_;
};

class frmServerSites final : public ListChooser {
 public:
  qint16 GetSelection();

 private:
  ChooserWindow *createControls() override;
  void wireHandlers(ChooserWindow &window) override;
  const LanguageText &caption() const override;
};

class frmFuzzyMatch final : public ListChooser {
 public:
  qint16 GetSelection(bool SubmitEnabled);

 private:
  ChooserWindow *createControls() override;
  void wireHandlers(ChooserWindow &window) override;
  const LanguageText &caption() const override;
  void cmdSubmit_Click();
};

}  // namespace varelune::discora
