/*
 * Holds a slider's state and geometry apart from any widget. This covers its fields, the control's
 * size, the thumb and rail picture sizes, the thumb's float position and the rail rectangle.
 * Setters and mouse handlers change that state. They call back through SliderSurface to resize,
 * redraw and place or close the value tip, and through SliderEvents to raise value, arrival, click
 * and mouse events. resizeHandling is the central step: control size first, then the thumb's
 * cross-axis and along-axis position, then the rail rectangle. StoredProperties is a list of
 * key-value pairs searched in order.
 */
#include "controls/velslider_model.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace varelune::controls {

SliderModel::SliderModel(SliderSurface *surface, SliderEvents *events)
    : surface_(surface), events_(events) {}

bool SliderModel::setMin(int newMin) {
  // A minimum not below Max is refused: with Max 10, setMin(10) returns false and changes nothing.
  if (newMin >= fields_.max) return false;
  fields_.min = newMin;
  // The range follows before the value set, so a slider that had Max equal to
  // Min still places its thumb at the start.
  range_ = fields_.max - fields_.min;
  setValue(newMin);
  return true;
}

void SliderModel::setMax(int newMax) {
  fields_.max = newMax;
  // Unlike setMin, setMax does not compare with Min and does not move the value or the thumb; the
  // thumb keeps its place until the next placement.
  range_ = newMax - fields_.min;
}

void SliderModel::setValue(int newValue) {
  fields_.value = newValue;
  // The field is stored first, but a value equal to the last reported one stops here, so setting
  // the same value twice raises ValueChanged once.
  if (newValue == lastReported_) return;
  // During a drag, valueFromThumb has already snapped the thumb to this value's place, so it is
  // not placed again.
  if (!dragging_) placeThumb(newValue);
  surface_->redraw();
  lastReported_ = fields_.value;
  events_->raiseValueChanged();
  // The arrival events follow ValueChanged: ArrivedLast on reaching Max, ArrivedFirst on reaching
  // Min.
  if (fields_.value == fields_.max) events_->raiseArrivedLast();
  if (fields_.value == fields_.min) events_->raiseArrivedFirst();
}

void SliderModel::setOrientation(int orientation) {
  fields_.orientation = orientation;
  resetThumb();
  resizeHandling();
}

void SliderModel::setRailStyle(int railStyle) {
  fields_.railStyle = railStyle;
  resizeHandling();
}

void SliderModel::setThumbPicture(bool present, int width, int height) {
  hasThumb_ = present;
  // When the picture is absent the last thumb size is kept, so the geometry still reserves room
  // for the thumb.
  if (present) {
    thumbW_ = width;
    thumbH_ = height;
  }
}

void SliderModel::setRailPicture(bool present, int width, int height) {
  hasRail_ = present;
  railW_ = present ? width : 0;
  railH_ = present ? height : 0;
}

void SliderModel::initProperties() {
  fields_ = SliderFields{};
  range_ = 10;
  lastReported_ = 0;
  // resetThumb puts the thumb at the start of its axis: the left edge for horizontal, the bottom
  // for vertical.
  resetThumb();
}

void SliderModel::load(const SliderFields &fields) {
  fields_ = fields;
  range_ = fields.max - fields.min;
  lastReported_ = fields.value;
  // Both axes, whatever the orientation; the resize handling fixes the one across.
  if (range_ != 0) {
    // Example: width 100, thumb 20x20, height 40, Min 0, Max 10, value 5. That gives along 0.5,
    // left 40 and top 20 - 10 = 10.
    const double along = static_cast<double>(fields.value - fields.min) / range_;
    thumbLeft_ = static_cast<float>((width_ - thumbW_) * along);
    thumbTop_ = static_cast<float>(height_ - thumbH_ - (height_ - thumbH_) * along);
  }
}

bool SliderModel::placeThumb(int v) {
  // A zero range places nothing and returns false, so the thumb stays where it was.
  if (range_ == 0) return false;
  const double travelled = static_cast<double>(v) - fields_.min;
  if (fields_.orientation == kHorizontal) {
    thumbLeft_ = static_cast<float>(static_cast<double>(width_ - thumbW_) * travelled / range_);
  } else if (fields_.orientation == kVertical) {
    const double track = height_ - thumbH_;
    // Vertical positions are measured from the bottom: a track of 80, Min 0, range 10 and value 2
    // give top 80 - 16 = 64.
    thumbTop_ = static_cast<float>(track - track * travelled / range_);
  } else {
    // An orientation that is neither horizontal nor vertical leaves the thumb unplaced.
    return false;
  }
  return true;
}

int SliderModel::valueFromThumb() {
  // A thumb that cannot move along its track (no length, or no axis) stands
  // for the value it shows; 0 could lie outside Min..Max.
  int v = fields_.value;
  if (fields_.orientation == kHorizontal) {
    const int track = width_ - thumbW_;
    if (track == 0) return v;
    // The position maps back to the nearest whole value, with halves going to even: track 80,
    // range 10 and left 44 give 5.5, which becomes 6.
    v = nearestEven(static_cast<double>(thumbLeft_) / track * range_ + fields_.min);
  } else if (fields_.orientation == kVertical) {
    const int track = height_ - thumbH_;
    if (track == 0) return v;
    v = nearestEven(static_cast<double>(track - thumbTop_) / track * range_ + fields_.min);
  } else {
    return v;
  }
  // The thumb is snapped to the whole value's place, so during a drag it moves in steps rather
  // than following the pointer freely.
  placeThumb(v);
  return v;
}

void SliderModel::resetThumb() {
  if (fields_.orientation == kHorizontal) {
    thumbLeft_ = 0;
    thumbTop_ = 0;
  } else if (fields_.orientation == kVertical) {
    thumbLeft_ = 0;
    thumbTop_ = static_cast<float>(height_ - thumbH_);
  }
}

void SliderModel::resized(int width, int height) {
  width_ = width;
  height_ = height;
  resizeHandling();
}

void SliderModel::sizeControl() {
  int w = width_;
  int h = height_;
  const bool picture = railIsPicture() && hasRail_;
  if (fields_.orientation == kHorizontal) {
    if (picture) {
      // A picture rail sets the length: its width plus 2 pixels at each end, matching the 2 that
      // railPictureLeft uses.
      w = railW_ + 4;
      h = std::max(thumbH_, railH_);
    } else {
      // A zero length takes the thumb's length so the control is never empty; the cross axis
      // always matches the thumb.
      if (w == 0) w = thumbW_;
      h = thumbH_;
    }
  } else if (fields_.orientation == kVertical) {
    if (picture) {
      w = std::max(thumbW_, railW_);
      h = railH_ + 4;
    } else {
      if (h == 0) h = thumbH_;
      w = thumbW_;
    }
  }
  // Only a real change calls back to resize. The widget's resize then arrives as a nested
  // resizeHandling, which inResize_ turns away.
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  surface_->resizeControl(w, h);
}

void SliderModel::placeRailRect() {
  if (fields_.orientation == kHorizontal) {
    // The horizontal rail is 4 pixels thick, centred on the thumb's height, and runs from half a
    // thumb in to half a thumb before the end. A 20x20 thumb on width 200 gives left 8, top 8,
    // right 192, bottom 12.
    rail_.top = nearestEven((thumbH_ - 4) * 0.5);
    rail_.bottom = rail_.top + 4;
    rail_.left = nearestEven(thumbW_ * 0.5 - 2);
    rail_.right = width_ + rail_.left - thumbW_ + 4;
  } else if (fields_.orientation == kVertical) {
    rail_.top = nearestEven(thumbH_ * 0.5 - 2);
    rail_.bottom = height_ + rail_.top - thumbH_ + 4;
    rail_.left = nearestEven((thumbW_ - 4) * 0.5);
    rail_.right = rail_.left + 4;
  }
}

void SliderModel::resizeHandling() {
  // A size we set ourselves comes back as a nested resize: the run in
  // progress finishes the steps for it.
  if (inResize_) return;
  inResize_ = true;
  sizeControl();
  const bool picture = railIsPicture() && hasRail_;
  if (fields_.orientation == kHorizontal) {
    // The thumb is centred across the axis only when a picture rail is larger than it in that
    // direction; otherwise it sits at 0.
    thumbTop_ = picture && thumbH_ < railH_ ? (railH_ - thumbH_) * 0.5f : 0.0f;
    placeThumb(fields_.value);
  } else if (fields_.orientation == kVertical) {
    thumbLeft_ = picture && thumbW_ < railW_ ? (railW_ - thumbW_) * 0.5f : 0.0f;
    placeThumb(fields_.value);
  }
  placeRailRect();
  inResize_ = false;
  // One redraw at the end covers all the steps, including any nested resize that was turned away.
  surface_->redraw();
}

float SliderModel::railPictureLeft() const {
  return fields_.orientation == kHorizontal ? 2.0f : (width_ - railW_) * 0.5f;
}

float SliderModel::railPictureTop() const {
  return fields_.orientation == kHorizontal ? (height_ - railH_) * 0.5f : 2.0f;
}

void SliderModel::mousePress(int button, int shift, float x, float y) {
  // Only a left press (code 1) on an enabled slider starts a drag.
  if (!fields_.enabled || button != 1) return;
  dragging_ = true;
  // The hit test includes the thumb's left and top edges and excludes its right and bottom, as
  // PixelRect does.
  const bool onThumb =
      thumbLeft_ <= x && x < thumbLeft_ + thumbW_ && thumbTop_ <= y && y < thumbTop_ + thumbH_;
  if (onThumb) {
    grabX_ = x - thumbLeft_;
    grabY_ = y - thumbTop_;
  } else {
    // A press on the rail brings the thumb's centre under the pointer.
    grabX_ = thumbW_ / 2.0f;
    grabY_ = thumbH_ / 2.0f;
    // mouseMove centres the thumb on the pointer and updates the value and the drawing, just as
    // for a drag step.
    mouseMove(x, y);
  }
  if (fields_.showValueTip) surface_->placeValueTip();
  events_->raiseMouseDown(shift);
}

void SliderModel::mouseMove(float x, float y) {
  if (!dragging_) return;
  if (fields_.orientation == kHorizontal) {
    const float p = x - grabX_;
    const float end = static_cast<float>(width_ - thumbW_);
    // The thumb is clamped to 0..width minus thumb width: on width 100 with a 20-pixel thumb, x 95
    // with grab 10 gives 85, which is clamped to 80.
    thumbLeft_ = p < 0 ? 0.0f : (p > end ? end : p);
  } else if (fields_.orientation == kVertical) {
    const float p = y - grabY_;
    const float end = static_cast<float>(height_ - thumbH_);
    thumbTop_ = p < 0 ? 0.0f : (p > end ? end : p);
  }
  setValue(valueFromThumb());
}

void SliderModel::mouseRelease(int button, int shift, float x, float y) {
  // Clicks are reported also while the slider is disabled.
  if (button == 1 && x >= 0 && x < width_ && y >= 0 && y < height_) events_->raiseClick();
  if (dragging_) events_->raiseMouseUp(shift);
  // dragging_ is cleared even when no drag was on, and the tip closes on every release.
  dragging_ = false;
  surface_->closeValueTip();
}

TipGeometry SliderModel::valueTipGeometry(int screenLeft, int screenTop, int labelWidth,
                                          int labelHeight) const {
  TipGeometry tip;
  if (fields_.orientation == kHorizontal) {
    // Horizontal: the tip is centred above the thumb, 5 pixels clear of its top. With thumbLeft
    // 40, screen left 300, thumb width 20 and label width 30, x = 340 + (20 - 34) * 0.5 = 333.
    tip.x = nearestEven(thumbLeft_ + screenLeft + (thumbW_ - labelWidth - 4) * 0.5);
    tip.y = nearestEven(thumbTop_ + screenTop - labelHeight - 5);
  } else {
    // Vertical: the tip is 6 pixels to the left of the label's width from the thumb, centred on
    // the thumb's height.
    tip.x = nearestEven(thumbLeft_ + screenLeft - labelWidth - 6);
    tip.y = nearestEven(thumbTop_ + screenTop + (thumbH_ - labelHeight - 4) * 0.5);
  }
  tip.width = labelWidth + 4;
  tip.height = labelHeight + 3;
  return tip;
}

QVariant StoredProperties::read(const QString &key, const QVariant &defaultValue) const {
  // The first entry with the key wins, and a missing key yields the default that was passed in.
  for (const auto &entry : entries_)
    if (entry.first == key) return entry.second;
  return defaultValue;
}

bool StoredProperties::contains(const QString &key) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&key](const auto &entry) { return entry.first == key; });
}

QStringList StoredProperties::keys() const {
  QStringList result;
  for (const auto &entry : entries_) result.append(entry.first);
  return result;
}

}  // namespace varelune::controls
