#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include "controls/pixelrect.h"

namespace varelune::controls {

struct TipGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const TipGeometry &) const = default;
};

// The six events the slider raises to its host, synchronously.
struct SliderEvents {
  virtual ~SliderEvents() = default;
  virtual void raiseClick() = 0;
  virtual void raiseArrivedFirst() = 0;
  virtual void raiseArrivedLast() = 0;
  virtual void raiseValueChanged() = 0;
  virtual void raiseMouseDown(int shift) = 0;
  virtual void raiseMouseUp(int shift) = 0;
};

// What the arithmetic asks of the control that shows it.
struct SliderSurface {
  virtual ~SliderSurface() = default;
  virtual void resizeControl(int width, int height) = 0;
  virtual void redraw() = 0;
  virtual void placeValueTip() = 0;
  virtual void closeValueTip() = 0;
};

// The stored values of one slider; the defaults are the stored defaults.
struct SliderFields {
  bool enabled = true;
  int orientation = 1;
  int railStyle = 0;
  bool showValueTip = true;
  int min = 0;
  int max = 10;
  int value = 0;
};

constexpr int kHorizontal = 0;
constexpr int kVertical = 1;
constexpr int kRailPictureStyle = 99;

// State, geometry and mouse handling of the slider, in pixels of the control.
class SliderModel {
 public:
  SliderModel(SliderSurface *surface, SliderEvents *events);

  bool enabled() const { return fields_.enabled; }
  void setEnabled(bool enabled) { fields_.enabled = enabled; }
  int min() const { return fields_.min; }
  // False (invalid property value) when the new minimum is not below Max.
  bool setMin(int newMin);
  int max() const { return fields_.max; }
  void setMax(int newMax);
  int value() const { return fields_.value; }
  void setValue(int newValue);
  int orientation() const { return fields_.orientation; }
  void setOrientation(int orientation);
  int railStyle() const { return fields_.railStyle; }
  void setRailStyle(int railStyle);
  bool showValueTip() const { return fields_.showValueTip; }
  void setShowValueTip(bool show) { fields_.showValueTip = show; }
  const SliderFields &fields() const { return fields_; }

  // Picture sizes; a missing picture keeps the thumb's last size.
  void setThumbPicture(bool present, int width, int height);
  void setRailPicture(bool present, int width, int height);
  bool hasThumbPicture() const { return hasThumb_; }
  bool hasRailPicture() const { return hasRail_; }
  int thumbWidth() const { return thumbW_; }
  int thumbHeight() const { return thumbH_; }
  int railWidth() const { return railW_; }
  int railHeight() const { return railH_; }
  // Whether the rail is the picture; otherwise the edge rectangle is drawn.
  bool railIsPicture() const { return fields_.railStyle == kRailPictureStyle; }

  // A new instance in a designer, and the load from stored values (no events, no drawing).
  void initProperties();
  void load(const SliderFields &fields);

  // The host's size changed; then the resize handling runs.
  void resized(int width, int height);
  void resizeHandling();
  int width() const { return width_; }
  int height() const { return height_; }

  // Buttons: 1 left, 2 right, 4 middle; shift: 1 shift, 2 control, 4 alt.
  void mousePress(int button, int shift, float x, float y);
  void mouseMove(float x, float y);
  void mouseRelease(int button, int shift, float x, float y);

  float thumbLeft() const { return thumbLeft_; }
  float thumbTop() const { return thumbTop_; }
  bool dragging() const { return dragging_; }
  PixelRect railRect() const { return rail_; }
  int range() const { return range_; }
  int lastReported() const { return lastReported_; }
  // Where the rail picture is painted.
  float railPictureLeft() const;
  float railPictureTop() const;

  // The tip window beside the thumb, for a control whose screen rectangle starts
  // at (screenLeft, screenTop) and a label of the given size.
  TipGeometry valueTipGeometry(int screenLeft, int screenTop, int labelWidth,
                               int labelHeight) const;

  int valueFromThumb();
  void resetThumb();

 private:
  bool placeThumb(int v);
  void placeRailRect();
  void sizeControl();

  SliderSurface *surface_;
  SliderEvents *events_;
  SliderFields fields_;
  bool dragging_ = false;
  float grabX_ = 0, grabY_ = 0;
  PixelRect rail_;
  int range_ = 10;
  int lastReported_ = 0;
  int width_ = 0, height_ = 0;
  bool hasThumb_ = false, hasRail_ = false;
  int thumbW_ = 0, thumbH_ = 0, railW_ = 0, railH_ = 0;
  float thumbLeft_ = 0, thumbTop_ = 0;
  bool inResize_ = false;
};

// The keys a host keeps for one slider in its form data, in the order written.
class StoredProperties {
 public:
  void write(const QString &key, const QVariant &value) { entries_.append({key, value}); }
  QVariant read(const QString &key, const QVariant &defaultValue) const;
  bool contains(const QString &key) const;
  QStringList keys() const;

 private:
  QList<QPair<QString, QVariant>> entries_;
};

}  // namespace varelune::controls
