/*
 * Gives screen readers a view of velSlider. A factory, installed by the slider's constructor,
 * answers only for objects of exactly that class. It returns an object with the Slider role, which
 * reports the value as text and exposes the range and value through the value interface, so a
 * reader can also set the value.
 */
#include "controls/velslider_accessible.h"

#include <QAccessibleWidget>

#include <algorithm>

#include "controls/velslider.h"

namespace varelune::controls {

namespace {

class VelSliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit VelSliderAccessible(velSlider *slider)
      : QAccessibleWidget(slider, QAccessible::Slider) {}

  void *interface_cast(QAccessible::InterfaceType type) override {
    // The value interface is this same object seen through its second base; every other interface
    // type goes to QAccessibleWidget.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QString::number(slider()->value());
    QString text = QAccessibleWidget::text(t);
    // Without a name of its own the tooltip names it, as it does for a person.
    if (t == QAccessible::Name && text.isEmpty()) text = slider()->toolTip();
    return text;
  }

  QVariant currentValue() const override { return slider()->value(); }
  void setCurrentValue(const QVariant &value) override {
    // A disabled slider refuses the user's changes, by mouse or by reader.
    if (!slider()->isEnabled()) return;
    // Out-of-range requests are clamped, so 150 on a 0..100 slider sets 100; the slider's own
    // setValue then raises ValueChanged.
    slider()->setValue(std::clamp(value.toInt(), slider()->min(), slider()->max()));
  }
  QVariant maximumValue() const override { return slider()->max(); }
  QVariant minimumValue() const override { return slider()->min(); }
  QVariant minimumStepSize() const override { return 1; }

 private:
  velSlider *slider() const { return static_cast<velSlider *>(widget()); }
};

}  // namespace

QAccessibleInterface *velSliderAccessible(const QString &className, QObject *object) {
  auto *slider = qobject_cast<velSlider *>(object);
  // The class name must match exactly, so a subclass of velSlider passes qobject_cast but gets no
  // interface from this factory.
  if (!slider || className != QLatin1String(velSlider::staticMetaObject.className()))
    return nullptr;
  return new VelSliderAccessible(slider);
}

}  // namespace varelune::controls
