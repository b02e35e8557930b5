#include "controls/placement.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace varelune::controls {

void place(QWidget *widget, int left, int top, int width, int height) {
  widget->setGeometry(tw(left), tw(top), tw(width), tw(height));
}

void place(QWidget *widget, const TwipsRect &rect) {
  place(widget, rect.left, rect.top, rect.width, rect.height);
}

void placeText(QWidget *widget, int left, int top, int width, int height) {
  const QSize hint = widget->sizeHint();
  const int h = std::max(tw(height), hint.height());
  const int w = std::max(tw(width), hint.width());
  widget->setGeometry(tw(left), tw(top) + (tw(height) - h) / 2, w, h);
}

void placeText(QWidget *widget, const TwipsRect &rect) {
  placeText(widget, rect.left, rect.top, rect.width, rect.height);
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption,
                        const TwipsRect &rect, const QString &toolTip) {
  auto *button = makeControl<QPushButton>(parent, name);
  button->setText(caption);
  if (!toolTip.isEmpty()) button->setToolTip(toolTip);
  place(button, rect);
  return button;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption,
                  const TwipsRect &rect) {
  auto *label = makeControl<QLabel>(parent, name);
  label->setText(caption);
  placeText(label, rect);
  return label;
}

QLabel *makeHeading(QWidget *parent, const char *name, const QString &text, int left, int top) {
  auto *label = makeControl<QLabel>(parent, name);
  QFont bold = parent->font();
  bold.setPointSize(12);
  bold.setBold(true);
  label->setFont(bold);
  label->setText(text);
  // Drawn from its top-left corner, the text stands where it stands in a
  // label of its own size, so the label is sized to it only once the window
  // is up: the bold face it needs is then loaded after the window shows.
  // Until then it reaches to its parent's far corner.
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(tw(left), tw(top), std::max(parent->width() - tw(left), 1),
                     std::max(parent->height() - tw(top), 1));
  QTimer::singleShot(0, label, [label] { label->adjustSize(); });
  return label;
}

}  // namespace varelune::controls
