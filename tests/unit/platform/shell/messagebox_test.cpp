/*
 * Checks the message box helpers. makeMessageBox must build a QMessageBox whose buttons, title,
 * text and icon follow the request. showMessageBox must return the answer that belongs to the
 * button pressed, or to Escape. setMessageBoxHandler must let a callback answer in place of any
 * box. The answer test presses buttons through a zero-delay timer that is set before the call,
 * because showMessageBox blocks until its box closes.
 */
#include "platform/shell/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace varelune;

namespace {

// The texts are sorted so the comparison does not depend on the order in which the box lays out
// its buttons.
QStringList buttonTexts(const QMessageBox &box) {
  QStringList texts;
  for (QAbstractButton *button : box.buttons()) texts << button->text();
  texts.sort();
  return texts;
}

TEST(MessageBox, ButtonsTitleAndIconAsDesigned) {
  const struct {
    MessageButtons buttons;
    MessageIcon icon;
    QStringList texts;
    QMessageBox::Icon shownIcon;
  } rows[] = {
      {MessageButtons::Ok, MessageIcon::None, {QStringLiteral("確定")}, QMessageBox::NoIcon},
      {MessageButtons::Ok, MessageIcon::Error, {QStringLiteral("確定")}, QMessageBox::Critical},
      {MessageButtons::OkCancel,
       MessageIcon::Question,
       {QStringLiteral("取消"), QStringLiteral("確定")},
       QMessageBox::Question},
      {MessageButtons::YesNo,
       MessageIcon::None,
       {QStringLiteral("否"), QStringLiteral("是")},
       QMessageBox::NoIcon},
  };
  for (const auto &row : rows) {
    const auto box = makeMessageBox({QStringLiteral("你確定要離開嗎?"),
                                     QStringLiteral("Varelune 2005"), row.buttons, row.icon});
    // Sorted the same way as buttonTexts, so only the set of labels is compared.
    QStringList expected = row.texts;
    expected.sort();
    EXPECT_EQ(buttonTexts(*box), expected);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Varelune 2005"));
    EXPECT_EQ(box->text(), QStringLiteral("你確定要離開嗎?"));
    EXPECT_EQ(box->icon(), row.shownIcon);
  }
}

// Presses a button of the box that is about to show, or its Escape key.
void answerNextBox(const QString &buttonText) {
  // A zero timeout fires once the modal loop inside showMessageBox is running and the box is the
  // active modal widget. If no message box is active, nothing is pressed.
  QTimer::singleShot(0, [buttonText] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box) return;
    // Escape closes the box without a button. The table expects Ok from an Ok box, Cancel from
    // OkCancel and No from YesNo.
    if (buttonText.isEmpty()) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &escape);
      return;
    }
    for (QAbstractButton *button : box->buttons())
      if (button->text() == buttonText) button->click();
  });
}

TEST(MessageBox, TheUsersAnswerIsReturned) {
  const struct {
    MessageButtons buttons;
    const char16_t *press;  // empty: Escape
    MessageAnswer answer;
  } rows[] = {
      {MessageButtons::Ok, u"確定", MessageAnswer::Ok},
      {MessageButtons::Ok, u"", MessageAnswer::Ok},
      {MessageButtons::OkCancel, u"確定", MessageAnswer::Ok},
      {MessageButtons::OkCancel, u"取消", MessageAnswer::Cancel},
      {MessageButtons::OkCancel, u"", MessageAnswer::Cancel},
      {MessageButtons::YesNo, u"是", MessageAnswer::Yes},
      {MessageButtons::YesNo, u"否", MessageAnswer::No},
      {MessageButtons::YesNo, u"", MessageAnswer::No},
  };
  for (const auto &row : rows) {
    // This is queued before the call, since the call does not return until the box is answered.
    answerNextBox(QString::fromUtf16(row.press));
    EXPECT_EQ(showMessageBox({QStringLiteral("?"), QStringLiteral("Varelune 2005"), row.buttons,
                              MessageIcon::None}),
              row.answer)
        << QString::fromUtf16(row.press).toStdString();
  }
}

TEST(MessageBox, TestsCanAnswerInsteadOfTheUser) {
  QList<MessageRequest> asked;
  // The handler records every request and answers No, so no box appears.
  setMessageBoxHandler([&asked](const MessageRequest &request) {
    asked << request;
    return MessageAnswer::No;
  });
  EXPECT_EQ(
      showMessageBox({QStringLiteral("確定要結束Varelune嗎？"), QStringLiteral("Varelune 2005"),
                      MessageButtons::YesNo, MessageIcon::None}),
      MessageAnswer::No);
  // The handler holds a reference to asked, which ends with this test, so it is cleared before
  // anything else can reach it.
  setMessageBoxHandler({});
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].text, QStringLiteral("確定要結束Varelune嗎？"));
  EXPECT_EQ(asked[0].buttons, MessageButtons::YesNo);
}

}  // namespace
