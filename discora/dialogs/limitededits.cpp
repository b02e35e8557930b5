/*
 * Text boxes that apply limitUserEdit to what the user edits, and a list that reports mouse
 * presses. Each box keeps shown_, the last text it held, and checks every new text against it. The
 * line edit tells user edits apart by textEdited, which program changes do not send. The plain
 * text edit sets programText_ around its own setPlainText calls to mark them.
 */
#include "discora/dialogs/limitededits.h"

#include <limits>

#include <QScrollBar>

#include "discora/dialogs/textlimit.h"

namespace varelune::discora {

LimitedLineEdit::LimitedLineEdit(QWidget *parent) : QLineEdit(parent) {
  // Qt's own limit would cut the program's texts too.
  setMaxLength(std::numeric_limits<int>::max());
  connect(this, &QLineEdit::textEdited, this, &LimitedLineEdit::userEdited);
  // Read back, not from the signal: a cut inside textEdited has already
  // replaced the text that the later textChanged still carries.
  connect(this, &QLineEdit::textChanged, this, [this] { shown_ = text(); });
}

void LimitedLineEdit::userEdited(const QString &text) {
  // A negative limit, the default, means no limit at all.
  if (limit_ < 0) return;
  const LimitedText limited = limitUserEdit(shown_, text, limit_);
  if (!limited.cut) return;
  setText(limited.text);
  setCursorPosition(static_cast<int>(limited.cursor));
}

LimitedTextEdit::LimitedTextEdit(QWidget *parent) : QPlainTextEdit(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, &LimitedTextEdit::changed);
}

void LimitedTextEdit::setText(const QString &text) {
  programText_ = true;
  setPlainText(text);
  programText_ = false;
  shown_ = toPlainText();
}

void LimitedTextEdit::changed() {
  const QString now = toPlainText();
  if (programText_ || limit_ < 0) {
    shown_ = now;
    return;
  }
  const LimitedText limited = limitUserEdit(shown_, now, limit_);
  shown_ = limited.text;
  if (!limited.cut) return;
  // Set while the cut text replaces the old one, so the textChanged this sends only records
  // shown_.
  programText_ = true;
  setPlainText(limited.text);
  programText_ = false;
  QTextCursor cursor = textCursor();
  cursor.setPosition(static_cast<int>(limited.cursor));
  setTextCursor(cursor);
}

void MouseDownList::mousePressEvent(QMouseEvent *event) {
  // The base handler runs first, so onMouseDown sees the selection the press made.
  QListWidget::mousePressEvent(event);
  if (onMouseDown) onMouseDown();
}

}  // namespace varelune::discora
