#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace varelune {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageIcon { None, Information, Question, Warning, Error };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
  QString text;
  QString title;
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
};

// The box as it is shown: the title, icon and buttons labelled 確定, 取消,
// 是 and 否; closing it answers Cancel (OK and Cancel), No (Yes and No) or
// OK (OK alone).
std::unique_ptr<QMessageBox> makeMessageBox(const MessageRequest &request,
                                            QWidget *owner = nullptr);
// Shows the box modally (owner: the active window when null) and returns
// the answer.
MessageAnswer showMessageBox(const MessageRequest &request, QWidget *owner = nullptr);

// Tests answer in the user's place; every showMessageBox then goes to the
// handler instead. An empty function restores the real boxes.
using MessageBoxHandler = std::function<MessageAnswer(const MessageRequest &)>;
void setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace varelune
