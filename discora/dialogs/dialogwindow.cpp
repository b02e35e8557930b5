/*
 * Implements the shared dialog base. The window is parented to the host's window found at
 * construction and sized once to a fixed client area. placeOnScreen then moves it using
 * coordinates given in twips. Two helpers act on finished windows: fitCaptions shrinks button
 * fonts until each caption fits the room its parent leaves, and setBackground paints a box's base
 * colour from a BGR value.
 */
#include "discora/dialogs/dialogwindow.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "controls/bgrcolor.h"

namespace varelune::discora {
namespace {

// The host's window the dialog stays over: the active one, else the first
// visible top-level window that is not a dialog.
QWidget *hostWindow() {
  // The active window comes first. The scan only runs when no window of the application is active,
  // and it skips dialogs so that another dialog never becomes the parent.
  if (QWidget *active = QApplication::activeWindow()) return active;
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && !qobject_cast<QDialog *>(widget)) return widget;
  }
  return nullptr;
}

}  // namespace

void fitCaptions(QWidget *window) {
  constexpr qreal kSmallest = 6.5;
  for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
    const bool push = qobject_cast<QPushButton *>(button) != nullptr;
    const int padding = push ? 8 : 20;  // frame, or the indicator and its gap
    // The width is capped at the parent's right edge: a button 120 wide at x 300 in a parent 380
    // wide gets 80.
    const int available = std::min(button->width(), button->parentWidget()->width() - button->x());
    // The ampersand only marks the mnemonic and is not drawn, so it is left out of the measure.
    const QString caption = QString(button->text()).remove(u'&');
    QFont font = button->font();
    // Shrinks in steps of half a point: a 9-point caption that first fits at 7.5 goes through 8.5,
    // 8.0 and 7.5. The size never drops below 6.5, even if the caption still overflows there.
    while (font.pointSizeF() > kSmallest &&
           QFontMetrics(font).horizontalAdvance(caption) + padding > available) {
      font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    button->setFont(font);
    // Buttons other than push buttons take the width their new font needs, but never more than the
    // available width.
    if (!push) button->resize(std::min(button->sizeHint().width(), available), button->height());
  }
}

void setBackground(QWidget *widget, std::uint32_t bgr) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, controls::colorFromBgr(bgr));
  if (qobject_cast<QComboBox *>(widget))
    palette.setColor(QPalette::Button, controls::colorFromBgr(bgr));
  widget->setPalette(palette);
}

DialogWindow::DialogWindow(const char *name, int clientWidth, int clientHeight)
    : QDialog(hostWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QLatin1String(name));
  setModal(true);
  setFixedSize(tw(clientWidth), tw(clientHeight));
}

void DialogWindow::placeOnScreen(std::int32_t top, std::int32_t left) {
  const QScreen *screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect();
  // Converts twips to pixels at 15 twips a pixel, so top 3000 gives y 200. A value of 0 centres
  // the window: a 1080-high screen and a 400-high window give y 340. With no primary screen the
  // area is empty, and centring works from 0.
  const int y = top != 0 ? top / 15 : area.y() + area.height() / 2 - height() / 2;
  const int x = left != 0 ? left / 15 : area.x() + area.width() / 2 - width() / 2;
  move(x, y);
}

void DialogWindow::keyPressEvent(QKeyEvent *event) {
  // No cancel button: Esc leaves the dialog open; only the close box closes it.
  if (event->key() == Qt::Key_Escape) {
    // Accepting the event ends it here, because QDialog's own handling would reject and close the
    // dialog on Esc.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace varelune::discora
