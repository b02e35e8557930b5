#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

#include "controls/velslider_model.h"

namespace varelune::controls {

// The slider control: a thumb picture on a rail (a 3-D edge or a picture),
// dragged over Min..Max, horizontally (Min at the left) or vertically (Min at
// the bottom). Events reach the host synchronously as signals.
class velSlider : public QWidget, private SliderSurface, private SliderEvents {
  Q_OBJECT

 public:
  explicit velSlider(QWidget *parent = nullptr);

  // Enabled is the widget's own flag (isEnabled, setEnabled): while it is
  // false a press does nothing, but a release inside still clicks.
  std::uint32_t backcolor() const { return backColor_; }
  void setBackcolor(std::uint32_t color);
  int max() const { return model_.max(); }
  void setMax(int value) { model_.setMax(value); }
  int min() const { return model_.min(); }
  // False, changing nothing, when the minimum would not be below Max.
  bool setMin(int value) { return model_.setMin(value); }
  int value() const { return model_.value(); }
  void setValue(int value) { model_.setValue(value); }
  int orientation() const { return model_.orientation(); }
  void setOrientation(int orientation) { model_.setOrientation(orientation); }
  int railStyle() const { return model_.railStyle(); }
  void setRailStyle(int railStyle) { model_.setRailStyle(railStyle); }
  const QImage &sliderIcon() const { return thumb_; }
  void setSliderIcon(const QImage &picture);
  const QImage &railPicture() const { return rail_; }
  void setRailPicture(const QImage &picture);
  bool showValueTip() const { return model_.showValueTip(); }
  void setShowValueTip(bool show) { model_.setShowValueTip(show); }

  // The host's form data: defaults for a new instance, load and save.
  void InitProperties();
  void ReadProperties(const StoredProperties &bag);
  StoredProperties WriteProperties() const;

  const SliderModel &model() const { return model_; }
  // What the surface shows (persistent: only redrawn when the state changes).
  const QImage &surface() const { return surface_; }
  int redrawCount() const { return redrawCount_; }

 signals:
  void click();
  void ArrivedFirst();
  void ArrivedLast();
  void ValueChanged();
  void MouseDown(int shift);
  void MouseUp(int shift);

 protected:
  bool event(QEvent *event) override;
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void Redraw();
  void PlaceValueTip();

  // SliderSurface
  void resizeControl(int width, int height) override;
  void redraw() override { Redraw(); }
  void placeValueTip() override { PlaceValueTip(); }
  void closeValueTip() override;
  // SliderEvents
  void raiseClick() override { emit click(); }
  void raiseArrivedFirst() override { emit ArrivedFirst(); }
  void raiseArrivedLast() override { emit ArrivedLast(); }
  void raiseValueChanged() override;
  void raiseMouseDown(int shift) override { emit MouseDown(shift); }
  void raiseMouseUp(int shift) override { emit MouseUp(shift); }

  SliderModel model_;
  std::uint32_t backColor_ = 0x8000000F;
  QImage thumb_;
  QImage rail_;
  QImage surface_;
  int redrawCount_ = 0;
};

}  // namespace varelune::controls
