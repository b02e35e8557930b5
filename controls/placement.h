#pragma once

// Placement of controls at their designed geometry: twips, 15 to a pixel,
// absolute positions within the parent.

#include <QLatin1String>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace varelune::controls {

constexpr int tw(int twips) {
  return (twips + 7) / 15;
}

// A rectangle in twips.
struct TwipsRect {
  int left;
  int top;
  int width;
  int height;
};

// A child widget named like its control.
template <typename W>
W *makeControl(QWidget *parent, const QString &name) {
  auto *widget = new W(parent);
  widget->setObjectName(name);
  return widget;
}
template <typename W>
W *makeControl(QWidget *parent, const char *name) {
  return makeControl<W>(parent, QString(QLatin1String(name)));
}

void place(QWidget *widget, int left, int top, int width, int height);
void place(QWidget *widget, const TwipsRect &rect);
// A check box or a one-line label at least as large as its text, centred
// on its designed row, so that no text is clipped in the CJK face.
void placeText(QWidget *widget, int left, int top, int width, int height);
void placeText(QWidget *widget, const TwipsRect &rect);

// The buttons and one-line labels of the forms and dialogs: named like
// their control, with their caption, at their designed place. A label is placed as placeText
// places it; a width of 0 sizes it to its text on its designed row.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption,
                        const TwipsRect &rect, const QString &toolTip = QString());
QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, const TwipsRect &rect);

// A window's bold heading at its designed top-left corner, sized to its
// text in the first round of events.
QLabel *makeHeading(QWidget *parent, const char *name, const QString &text, int left, int top);

}  // namespace varelune::controls
