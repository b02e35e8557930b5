#pragma once

#include <QSize>
#include <QWidget>

class QLabel;

namespace varelune::controls {

// The small borderless window that shows a slider's value beside its thumb
// while it is dragged. One window serves every slider of the program.
class frmValueTip : public QWidget {
  Q_OBJECT

 public:
  // Created on first use, destroyed with the application.
  static frmValueTip *instance();
  // The window when it has been created, else null (tests look without creating it).
  static frmValueTip *existing();

  // The label takes the text and its own size, which it returns.
  QSize setTipText(const QString &text);
  QLabel *label() const { return lblTip; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  frmValueTip();
  QLabel *lblTip;
};

}  // namespace varelune::controls
