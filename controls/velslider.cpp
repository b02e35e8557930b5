/*
 * Wraps a SliderModel in a widget. The widget turns mouse events into the model's button and shift
 * codes, and the model calls back through SliderSurface and SliderEvents to resize the widget,
 * redraw, show or hide the shared value tip, and raise signals. Redraw paints rail and thumb into
 * a kept surface image at the positions the model computes, and paintEvent mostly copies that
 * image. Properties load from and save to a StoredProperties bag; on save, values equal to their
 * defaults are left out.
 */
#include "controls/velslider.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "controls/frmvaluetip.h"
#include "controls/velslider_accessible.h"
#include "controls/velslider_paint.h"

namespace varelune::controls {

namespace {

constexpr std::uint32_t kDefaultBackColor = kButtonFace;

// Button codes are bits: left is 1, right 2, middle 4, any other button 0. The model starts a drag
// only for code 1.
int buttonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

// Shift state as a bit set: Shift is 1, Control 2, Alt 4, so Shift with Alt gives 5.
int shiftCode(Qt::KeyboardModifiers modifiers) {
  return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
         (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
         (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

}  // namespace

velSlider::velSlider(QWidget *parent) : QWidget(parent), model_(this, this) {
  // The static initialiser runs once per process, so the first slider constructed installs the
  // accessibility factory and later ones do not.
  static const bool accessible = [] {
    QAccessible::installFactory(velSliderAccessible);
    return true;
  }();
  Q_UNUSED(accessible);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The default thumb is set, and its size given to the model, before ReadProperties runs.
  // ReadProperties keeps the current thumb when the bag holds none, so an empty bag yields the
  // default thumb.
  thumb_ = defaultSliderIcon();
  model_.setThumbPicture(true, thumb_.width(), thumb_.height());
  ReadProperties(StoredProperties{});
}

void velSlider::setBackcolor(std::uint32_t color) {
  backColor_ = color;
  Redraw();
}

void velSlider::setSliderIcon(const QImage &picture) {
  thumb_ = picture;
  // A null picture marks the thumb as absent; the model then keeps the last thumb size it was
  // given.
  model_.setThumbPicture(!picture.isNull(), picture.width(), picture.height());
  model_.resizeHandling();
}

void velSlider::setRailPicture(const QImage &picture) {
  rail_ = picture;
  model_.setRailPicture(!picture.isNull(), picture.width(), picture.height());
  model_.resizeHandling();
}

void velSlider::InitProperties() {
  model_.initProperties();
  setEnabled(model_.enabled());
}

void velSlider::ReadProperties(const StoredProperties &bag) {
  const SliderFields defaults;
  SliderFields fields;
  // read returns the stored value when the key is present and the given default otherwise, so a
  // key missing from the bag loads as its default.
  backColor_ = bag.read(QStringLiteral("BackColor"), kDefaultBackColor).toUInt();
  fields.enabled = bag.read(QStringLiteral("Enabled"), defaults.enabled).toBool();
  fields.orientation = bag.read(QStringLiteral("Orientation"), defaults.orientation).toInt();
  fields.railStyle = bag.read(QStringLiteral("RailStyle"), defaults.railStyle).toInt();
  fields.showValueTip = bag.read(QStringLiteral("ShowValueTip"), defaults.showValueTip).toBool();
  fields.min = bag.read(QStringLiteral("Min"), defaults.min).toInt();
  fields.max = bag.read(QStringLiteral("Max"), defaults.max).toInt();
  fields.value = bag.read(QStringLiteral("Value"), defaults.value).toInt();
  // Without a stored thumb the default icon stays: a thumb is always shown.
  const QImage icon = bag.read(QStringLiteral("SliderIcon"), QImage()).value<QImage>();
  if (!icon.isNull()) thumb_ = icon;
  rail_ = bag.read(QStringLiteral("RailPicture"), QImage()).value<QImage>();
  model_.setThumbPicture(!thumb_.isNull(), thumb_.width(), thumb_.height());
  model_.setRailPicture(!rail_.isNull(), rail_.width(), rail_.height());
  // load copies the fields without redrawing or raising events. resized then runs the resize
  // handling, which sizes the control, places thumb and rail, and redraws once.
  model_.load(fields);
  setEnabled(fields.enabled);
  // The resize the toolkit delivers after a load.
  model_.resized(width(), height());
}

StoredProperties velSlider::WriteProperties() const {
  const SliderFields defaults;
  SliderFields fields = model_.fields();
  // The flag the host set, not one a disabled parent gives.
  fields.enabled = !testAttribute(Qt::WA_ForceDisabled);
  StoredProperties bag;
  // keep writes a key only when its value differs from the default, and ReadProperties restores
  // the missing ones from those same defaults. The pictures are written whenever present.
  auto keep = [&bag](const char *key, const QVariant &value, const QVariant &defaultValue) {
    if (value != defaultValue) bag.write(QString::fromLatin1(key), value);
  };
  keep("BackColor", QVariant::fromValue(backColor_), QVariant::fromValue(kDefaultBackColor));
  keep("Enabled", fields.enabled, defaults.enabled);
  if (!thumb_.isNull()) bag.write(QStringLiteral("SliderIcon"), thumb_);
  keep("Orientation", fields.orientation, defaults.orientation);
  if (!rail_.isNull()) bag.write(QStringLiteral("RailPicture"), rail_);
  keep("RailStyle", fields.railStyle, defaults.railStyle);
  keep("ShowValueTip", fields.showValueTip, defaults.showValueTip);
  keep("Min", fields.min, defaults.min);
  keep("Max", fields.max, defaults.max);
  keep("Value", fields.value, defaults.value);
  return bag;
}

void velSlider::Redraw() {
  ++redrawCount_;
  // The surface is at least 1x1, so a model size of zero still gives a valid image. The image is
  // reallocated only when the size changes; otherwise it is refilled in place.
  const QSize size(std::max(1, model_.width()), std::max(1, model_.height()));
  if (surface_.size() != size) surface_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  surface_.fill(resolveColor(backColor_));
  {
    QPainter painter(&surface_);
    if (model_.railIsPicture()) {
      if (!rail_.isNull())
        painter.drawImage(
            QPoint(nearestEven(model_.railPictureLeft()), nearestEven(model_.railPictureTop())),
            rail_);
    } else {
      // A style whose edge code is negative draws no rail. A picture rail with no image also draws
      // nothing.
      const int edge = edgeForRailStyle(model_.railStyle());
      const PixelRect r = model_.railRect();
      if (edge >= 0)
        drawEdge(painter, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), edge);
    }
    if (!thumb_.isNull())
      painter.drawImage(QPoint(nearestEven(model_.thumbLeft()), nearestEven(model_.thumbTop())),
                        thumb_);
  }
  // update only schedules paintEvent, which copies this surface. The tip follows the thumb only
  // while a drag is on and ShowValueTip is set.
  update();
  if (model_.showValueTip() && model_.dragging()) PlaceValueTip();
}

void velSlider::PlaceValueTip() {
  frmValueTip *tip = frmValueTip::instance();
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  // The label takes its text first because the tip's geometry is derived from the label's size: a
  // 30x15 label gives a 34x18 window.
  const QSize label = tip->setTipText(QString::number(model_.value()));
  const TipGeometry g =
      model_.valueTipGeometry(origin.x(), origin.y(), label.width(), label.height());
  tip->setGeometry(g.x, g.y, g.width, g.height);
  tip->show();
}

void velSlider::closeValueTip() {
  // Uses existing rather than instance, so a release never creates the window just to hide it.
  if (frmValueTip *tip = frmValueTip::existing()) tip->hide();
}

void velSlider::resizeControl(int width, int height) {
  resize(width, height);
}

void velSlider::raiseValueChanged() {
  emit ValueChanged();
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent change(this, model_.value());
    QAccessible::updateAccessibility(&change);
  }
}

bool velSlider::event(QEvent *event) {
  // The toolkit keeps mouse input from a disabled widget; the release that
  // clicks whatever Enabled says is taken here.
  if (event->type() == QEvent::MouseButtonRelease && !isEnabled()) {
    // Returning true here keeps QWidget::event from seeing the release at all.
    mouseReleaseEvent(static_cast<QMouseEvent *>(event));
    return true;
  }
  return QWidget::event(event);
}

void velSlider::changeEvent(QEvent *event) {
  // The model's press handling follows the widget's flag, however it
  // changed (a disabled parent included).
  if (event->type() == QEvent::EnabledChange) model_.setEnabled(isEnabled());
  QWidget::changeEvent(event);
}

void velSlider::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // With WA_OpaquePaintEvent nothing is cleared beforehand. Before the first Redraw, or after a
  // resize not yet redrawn, the back colour covers the whole widget and a smaller surface sits at
  // the top-left on that fill.
  if (surface_.isNull() || surface_.size() != size())
    painter.fillRect(rect(), resolveColor(backColor_));
  if (!surface_.isNull()) painter.drawImage(QPoint(0, 0), surface_);
}

void velSlider::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Our own size changes come back here once the handling has taken them.
  if (event->size() == QSize(model_.width(), model_.height())) return;
  model_.resized(event->size().width(), event->size().height());
}

void velSlider::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  Redraw();
}

void velSlider::mousePressEvent(QMouseEvent *event) {
  const QPointF p = event->position();
  // Positions pass to the model as floats, where they are compared with its float thumb
  // coordinates for hit-testing and dragging.
  model_.mousePress(buttonCode(event->button()), shiftCode(event->modifiers()),
                    static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void velSlider::mouseMoveEvent(QMouseEvent *event) {
  const QPointF p = event->position();
  model_.mouseMove(static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void velSlider::mouseReleaseEvent(QMouseEvent *event) {
  const QPointF p = event->position();
  // Both routes reach this: the usual QWidget dispatch and the disabled branch of event.
  model_.mouseRelease(buttonCode(event->button()), shiftCode(event->modifiers()),
                      static_cast<float>(p.x()), static_cast<float>(p.y()));
}

}  // namespace varelune::controls
