#pragma once

// Drives a modal dialog of the control from inside its exec: the action
// runs once the window of that name is shown, as a person would act on it.

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace testing_support {

template <typename Window = QDialog>
void whenShown(const char *name, std::function<void(Window &)> action) {
  auto *poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, name, action] {
    auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!window || window->objectName() != QLatin1String(name) || !window->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    QPointer<QDialog> guard(window);
    // Focus handlers only run in the active window, also on a loaded machine.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << name;
    if (!guard) return;
    action(static_cast<Window &>(*window));
    // A test that left its dialog open fails instead of hanging.
    QTimer::singleShot(30000, [guard] {
      if (guard && guard->isVisible()) {
        ADD_FAILURE() << "dialog left open: " << guard->objectName().toStdString();
        guard->reject();
      }
    });
  });
  poll->start();
}

// The close box of the title bar.
inline void closeBox(QDialog &window) {
  window.close();
}

}  // namespace testing_support
