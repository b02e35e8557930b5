/*
 * Builds and shows modal Qt message boxes from a MessageRequest, mapping its icon and button set
 * to Qt's. It relabels the standard buttons from one table, which also maps each button back to a
 * MessageAnswer. When a handler is set, showMessageBox() returns the handler's answer without
 * building a box.
 */
#include "platform/shell/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace varelune {
namespace {

// Built on first use; every showMessageBox() reads it and setMessageBoxHandler() replaces it.
MessageBoxHandler &handler() {
  static MessageBoxHandler function;
  return function;
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonRow {
  QMessageBox::StandardButton button;
  const char16_t *label;
  MessageAnswer answer;
};
// Read both ways: makeMessageBox() takes the labels from it, and answerOf() takes the answer for a
// pressed button.
constexpr ButtonRow kButtons[] = {
    {QMessageBox::Ok, u"確定", MessageAnswer::Ok},
    {QMessageBox::Cancel, u"取消", MessageAnswer::Cancel},
    {QMessageBox::Yes, u"是", MessageAnswer::Yes},
    {QMessageBox::No, u"否", MessageAnswer::No},
};

QMessageBox::StandardButtons buttonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::Ok:
      break;
  }
  return QMessageBox::Ok;
}

QMessageBox::StandardButton escapeOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel:
      return QMessageBox::Cancel;
    case MessageButtons::YesNo:
      return QMessageBox::No;
    case MessageButtons::Ok:
      break;
  }
  return QMessageBox::Ok;
}

// exec() gives the pressed button's value. A value that matches no row is answered as the escape
// button, for example No for YesNo, with Ok as the last resort.
MessageAnswer answerOf(int button, MessageButtons buttons) {
  for (const ButtonRow &row : kButtons)
    if (row.button == button) return row.answer;
  for (const ButtonRow &row : kButtons)
    if (row.button == escapeOf(buttons)) return row.answer;
  return MessageAnswer::Ok;
}

}  // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const MessageRequest &request, QWidget *owner) {
  auto box = std::make_unique<QMessageBox>(boxIcon(request.icon), request.title, request.text,
                                           buttonsOf(request.buttons), owner);
  // button() finds only the buttons the box holds, so OkCancel relabels just OK and Cancel.
  for (const ButtonRow &row : kButtons)
    if (QAbstractButton *button = box->button(row.button))
      button->setText(QString::fromUtf16(row.label));
  box->setEscapeButton(escapeOf(request.buttons));
  // Enter picks Yes for YesNo and OK otherwise, so OkCancel defaults to OK.
  box->setDefaultButton(request.buttons == MessageButtons::YesNo ? QMessageBox::Yes
                                                                 : QMessageBox::Ok);
  return box;
}

MessageAnswer showMessageBox(const MessageRequest &request, QWidget *owner) {
  if (handler()) return handler()(request);
  std::unique_ptr<QMessageBox> box =
      makeMessageBox(request, owner ? owner : QApplication::activeWindow());
  return answerOf(box->exec(), request.buttons);
}

void setMessageBoxHandler(MessageBoxHandler function) {
  handler() = std::move(function);
}

}  // namespace varelune
