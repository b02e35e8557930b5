#pragma once

// Text boxes whose character limit holds for what the user types or pastes;
// texts the program puts in are kept whole.

#include <functional>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace varelune::discora {

class LimitedLineEdit : public QLineEdit {
 public:
  LimitedLineEdit(QWidget *parent);
  void setCharacterLimit(qsizetype limit) { limit_ = limit; }

 private:
  void userEdited(const QString &text);

  qsizetype limit_ = -1;
  QString shown_;
};

class LimitedTextEdit : public QPlainTextEdit {
 public:
  LimitedTextEdit(QWidget *parent);
  void setCharacterLimit(qsizetype limit) { limit_ = limit; }
  // The program's text, never cut.
  void setText(const QString &text);
  QString text() const { return toPlainText(); }

 private:
  void changed();

  qsizetype limit_ = -1;
  bool programText_ = false;
  QString shown_;
};

// A list whose mouse-down handler runs after the press has moved the
// selection, as the designed handler expects.
class MouseDownList : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void()> onMouseDown;

 protected:
  void mousePressEvent(QMouseEvent *event) override;
};

}  // namespace varelune::discora
