#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace varelune::controls {

// What a screen reader is told of a velSlider: a slider with its name, its
// value and range, and a value it may set.
QAccessibleInterface *velSliderAccessible(const QString &className, QObject *object);

}  // namespace varelune::controls
