/*
 * Tests SliderModel, the slider's arithmetic apart from any widget. The model asks its surface to
 * resize, redraw and place or close the value tip, and it raises its events through a second
 * interface. Recorder implements both and logs each call as text, so tests compare the exact
 * order. Slider sets a 16x16 thumb picture, loads the fields with the value tip off, sizes the
 * control and clears the log, so only the calls under test remain. On a 100-pixel horizontal
 * slider the thumb travels 84 pixels, the basis of most worked numbers below.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include "controls/velslider_model.h"

using namespace varelune::controls;

namespace {

// Records what the arithmetic asks of its control and raises, in order.
class Recorder : public SliderSurface, public SliderEvents {
 public:
  QStringList log;
  // Set after the model is built, so that raiseValueChanged can read the value and set it again.
  SliderModel *model = nullptr;
  int setValueInHandler = -1;  // a host that sets Value again from ValueChanged

  void resizeControl(int w, int h) override { log << QStringLiteral("resize %1x%2").arg(w).arg(h); }
  void redraw() override { log << QStringLiteral("redraw"); }
  void placeValueTip() override { log << QStringLiteral("tip"); }
  void closeValueTip() override { log << QStringLiteral("closeTip"); }
  void raiseClick() override { log << QStringLiteral("click"); }
  void raiseArrivedFirst() override { log << QStringLiteral("ArrivedFirst"); }
  void raiseArrivedLast() override { log << QStringLiteral("ArrivedLast"); }
  // Logs the value the model holds when it raises the event, which shows the new value is stored
  // first.
  void raiseValueChanged() override {
    log << QStringLiteral("ValueChanged %1").arg(model->value());
    if (setValueInHandler >= 0) model->setValue(setValueInHandler);
  }
  void raiseMouseDown(int shift) override { log << QStringLiteral("MouseDown %1").arg(shift); }
  void raiseMouseUp(int shift) override { log << QStringLiteral("MouseUp %1").arg(shift); }
};

struct Slider {
  Recorder recorder;
  SliderModel model{&recorder, &recorder};

  // A slider of the given size and orientation with a thumb of thumbW x thumbH.
  Slider(int orientation, int width, int height, int min, int max, int value, int thumbW = 16,
         int thumbH = 16) {
    recorder.model = &model;
    model.setThumbPicture(true, thumbW, thumbH);
    SliderFields fields;
    fields.orientation = orientation;
    fields.min = min;
    fields.max = max;
    fields.value = value;
    fields.showValueTip = false;
    model.load(fields);
    model.resized(width, height);
    // Drops the resize and redraw calls made while building, so take() returns only what a test
    // itself causes.
    recorder.log.clear();
  }
  QStringList take() {
    QStringList result = recorder.log;
    recorder.log.clear();
    return result;
  }
};

// Halves round to the even neighbour on both sides of zero; other fractions round to the nearest
// whole number.
TEST(VelSliderModel, NearestGoesToEven) {
  EXPECT_EQ(nearestEven(0.5), 0);
  EXPECT_EQ(nearestEven(1.5), 2);
  EXPECT_EQ(nearestEven(2.5), 2);
  EXPECT_EQ(nearestEven(-0.5), 0);
  EXPECT_EQ(nearestEven(-1.5), -2);
  EXPECT_EQ(nearestEven(5.238), 5);
}

struct GeometryCase {
  const char *name;
  int orientation, width, height, min, max, value;
  float thumbLeft, thumbTop;
  PixelRect rail;
};

TEST(VelSliderModel, ThumbAndRailGeometry) {
  // Horizontal thumb left is 84 * (Value - Min) / (Max - Min): value 5 of 0..10 gives 42, value 1
  // of 0..200 gives 0.42 with the fraction kept, and 15 above a Max of 10 gives 126, past the end.
  // Vertical sliders measure from the top, so Max sits at 0 and Min at 84.
  const GeometryCase cases[] = {
      {"horizontal middle", kHorizontal, 100, 16, 0, 10, 5, 42, 0, {6, 6, 94, 10}},
      {"horizontal Min", kHorizontal, 100, 16, 0, 10, 0, 0, 0, {6, 6, 94, 10}},
      {"horizontal Max", kHorizontal, 100, 16, 0, 10, 10, 84, 0, {6, 6, 94, 10}},
      {"horizontal signed range", kHorizontal, 216, 16, -100, 100, 0, 100, 0, {6, 6, 210, 10}},
      {"horizontal fraction kept", kHorizontal, 100, 16, 0, 200, 1, 0.42f, 0, {6, 6, 94, 10}},
      {"vertical Max at the top", kVertical, 16, 100, 0, 10, 10, 0, 0, {6, 6, 10, 94}},
      {"vertical Min at the bottom", kVertical, 16, 100, 0, 10, 0, 0, 84, {6, 6, 10, 94}},
      {"vertical middle", kVertical, 16, 100, 0, 20, 10, 0, 42, {6, 6, 10, 94}},
      {"above Max beyond the end", kHorizontal, 100, 16, 0, 10, 15, 126, 0, {6, 6, 94, 10}},
  };
  for (const GeometryCase &c : cases) {
    Slider s(c.orientation, c.width, c.height, c.min, c.max, c.value);
    EXPECT_FLOAT_EQ(s.model.thumbLeft(), c.thumbLeft) << c.name;
    EXPECT_FLOAT_EQ(s.model.thumbTop(), c.thumbTop) << c.name;
    EXPECT_EQ(s.model.railRect(), c.rail) << c.name;
    EXPECT_EQ(s.model.width(), c.width) << c.name;
    EXPECT_EQ(s.model.height(), c.height) << c.name;
  }
}

struct SizingCase {
  const char *name;
  int orientation, railStyle;
  int railW, railH;  // 0 x 0: no rail picture
  int thumbW, thumbH;
  int startW, startH;
  int width, height;
  float thumbLeft, thumbTop, railLeft, railTop;
};

TEST(VelSliderModel, SizesItselfFromItsPictures) {
  // Picture rail with a taller thumb: the width is the 60-pixel rail plus 2 on each side, 64; the
  // height is the 12-pixel thumb; the 8-pixel rail is centred at top (12 - 8) / 2 = 2. An edge
  // rail keeps the width and takes the thumb's height.
  const SizingCase cases[] = {
      {"picture rail, thumb taller", kHorizontal, 99, 60, 8, 10, 12, 30, 30, 64, 12, 0, 0, 2, 2},
      {"picture rail, thumb lower", kHorizontal, 99, 60, 20, 10, 12, 30, 30, 64, 20, 0, 4, 2, 0},
      {"vertical picture rail", kVertical, 99, 6, 100, 18, 11, 30, 30, 18, 104, 0, 93, 6, 2},
      {"vertical thumb narrower", kVertical, 99, 20, 100, 10, 11, 30, 30, 20, 104, 5, 93, 0, 2},
      {"edge rail keeps the width", kHorizontal, 0, 0, 0, 16, 16, 100, 40, 100, 16, 0, 0, 2, 0},
      {"edge rail from nothing", kHorizontal, 0, 0, 0, 16, 16, 0, 0, 16, 16, 0, 0, 2, 0},
      {"vertical edge rail", kVertical, 0, 0, 0, 16, 16, 40, 100, 16, 100, 0, 84, 0, 2},
      {"style 99 without picture", kHorizontal, 99, 0, 0, 16, 16, 100, 40, 100, 16, 0, 0, 2, 0},
      // the load placed the thumb on both axes at size 0; nothing moves it afterwards
      {"other orientation keeps size", 2, 0, 0, 0, 16, 16, 50, 40, 50, 40, 0, -16, 0, 2},
  };
  for (const SizingCase &c : cases) {
    Recorder recorder;
    SliderModel model(&recorder, &recorder);
    recorder.model = &model;
    model.setThumbPicture(true, c.thumbW, c.thumbH);
    model.setRailPicture(c.railW > 0, c.railW, c.railH);
    SliderFields fields;
    fields.orientation = c.orientation;
    fields.railStyle = c.railStyle;
    fields.max = 10;
    model.load(fields);
    model.resized(c.startW, c.startH);
    EXPECT_EQ(model.width(), c.width) << c.name;
    EXPECT_EQ(model.height(), c.height) << c.name;
    EXPECT_FLOAT_EQ(model.thumbLeft(), c.thumbLeft) << c.name;
    EXPECT_FLOAT_EQ(model.thumbTop(), c.thumbTop) << c.name;
    if (c.railW > 0) {
      EXPECT_FLOAT_EQ(model.railPictureLeft(), c.railLeft) << c.name;
      EXPECT_FLOAT_EQ(model.railPictureTop(), c.railTop) << c.name;
    }
    // A resize call is expected only when the size actually changed, and a redraw ends the sizing
    // in every case.
    const bool sized = c.width != c.startW || c.height != c.startH;
    EXPECT_EQ(recorder.log.contains(QStringLiteral("resize %1x%2").arg(c.width).arg(c.height)),
              sized)
        << c.name;
    EXPECT_EQ(recorder.log.last(), QStringLiteral("redraw")) << c.name;
  }
}

struct DragCase {
  const char *name;
  int orientation, min, max, value;
  float pressX, pressY;  // on the thumb
  float moveX, moveY;
  int newValue;
  float thumbAlong;  // left (horizontal) or top (vertical) after the snap
};

TEST(VelSliderModel, DragSnapsToWholeValues) {
  // Half values: for range 0..2 on 84 pixels, a left of 21 is 0.5 and rounds to 0, and 63 is 1.5
  // and rounds to 2, placing the thumb at 84. Vertically, with the top at 42 and the pointer 8
  // into the thumb, moving to 70 gives top 62, (84 - 62) / 84 * 20 = 5.24, so value 5 and top 63.
  const DragCase cases[] = {
      // thumb at 42; pointer 8 into it; thumb left 44 gives nearest(5.24) = 5, back to 42
      {"small move snaps back", kHorizontal, 0, 10, 5, 50, 8, 52, 8, 5, 42},
      {"half goes down to even", kHorizontal, 0, 2, 0, 8, 8, 29, 8, 0, 0},       // left 21
      {"half goes up to even", kHorizontal, 0, 2, 0, 8, 8, 71, 8, 2, 84},        // left 63
      {"clamped at the far end", kHorizontal, 0, 10, 5, 50, 8, 500, 8, 10, 84},  //
      {"clamped at the start", kHorizontal, 0, 10, 5, 50, 8, -300, 8, 0, 0},
      {"signed range", kHorizontal, -100, 100, 0, 50, 8, 8, 8, -100, 0},
      {"vertical up is more", kVertical, 0, 20, 10, 8, 50, 8, 8, 20, 0},
      {"vertical down is less", kVertical, 0, 20, 10, 8, 50, 8, 70, 5, 63},
  };
  for (const DragCase &c : cases) {
    const bool horizontal = c.orientation == kHorizontal;
    Slider s(c.orientation, horizontal ? 100 : 16, horizontal ? 16 : 100, c.min, c.max, c.value);
    // Button 1 with shift state 0 starts the drag, and the pointer's offset into the thumb is kept
    // while it moves.
    s.model.mousePress(1, 0, c.pressX, c.pressY);
    s.model.mouseMove(c.moveX, c.moveY);
    EXPECT_EQ(s.model.value(), c.newValue) << c.name;
    EXPECT_FLOAT_EQ(horizontal ? s.model.thumbLeft() : s.model.thumbTop(), c.thumbAlong) << c.name;
    s.model.mouseRelease(1, 0, c.moveX, c.moveY);
    // Releasing ends the drag whatever value was reached.
    EXPECT_FALSE(s.model.dragging()) << c.name;
  }
}

// A drag on a thumb that cannot move along its track leaves the value as it
// is, whatever the range: the control no longer than its thumb, or an
// orientation without an axis.
TEST(VelSliderModel, ADragThatCannotMoveTheThumbKeepsTheValue) {
  const struct {
    const char *name;
    int orientation, width, height;
  } cases[] = {
      {"horizontal, no track", kHorizontal, 16, 16},
      {"vertical, no track", kVertical, 16, 16},
      {"no axis", 2, 100, 100},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Value 7 lies inside 5..10, so any move that placed the thumb would have changed it.
    Slider slider(c.orientation, c.width, c.height, 5, 10, 7);
    slider.model.mousePress(1, 0, 8, 8);
    slider.model.mouseMove(9, 12);
    slider.model.mouseMove(90, 90);
    EXPECT_EQ(slider.model.value(), 7);
    // filter keeps the entries containing "Value", so an empty result means no ValueChanged was
    // raised.
    EXPECT_EQ(slider.take().filter(QStringLiteral("Value")), QStringList());
  }
}

TEST(VelSliderModel, ZeroRangeGivesMin) {
  // Max equal to Min: no placement, the thumb stays and the value is Min.
  Slider flat(kHorizontal, 100, 16, 0, 10, 5);
  // Max 0 equals Min 0 here, which leaves a range of 0.
  flat.model.setMax(0);
  flat.model.mousePress(1, 0, 50, 8);
  flat.model.mouseMove(90, 8);
  EXPECT_EQ(flat.model.value(), 0);
  EXPECT_FLOAT_EQ(flat.model.thumbLeft(), 82);  // followed the pointer, no snap possible

  Slider raised(kHorizontal, 100, 16, 3, 10, 7);
  raised.model.setMax(3);
  raised.model.mousePress(1, 0, 50, 8);
  raised.model.mouseMove(20, 8);
  EXPECT_EQ(raised.model.value(), 3);
}

struct SetCase {
  const char *name;
  int min, max, value;
  int set;
  QStringList log;
};

TEST(VelSliderModel, ValueSetEventOrder) {
  // A value equal to the last reported one raises nothing. Reaching Max adds ArrivedLast after
  // ValueChanged, and reaching Min adds ArrivedFirst. With Max equal to Min both follow, last
  // first. A value outside the range is stored as given, with no arrival event.
  const SetCase cases[] = {
      {"change", 0, 10, 5, 7, {QStringLiteral("redraw"), QStringLiteral("ValueChanged 7")}},
      {"equal to the last reported", 0, 10, 5, 5, {}},
      {"to Max",
       0,
       10,
       5,
       10,
       {QStringLiteral("redraw"), QStringLiteral("ValueChanged 10"),
        QStringLiteral("ArrivedLast")}},
      {"to Min",
       0,
       10,
       5,
       0,
       {QStringLiteral("redraw"), QStringLiteral("ValueChanged 0"),
        QStringLiteral("ArrivedFirst")}},
      {"Max equal to Min",
       3,
       3,
       5,
       3,
       {QStringLiteral("redraw"), QStringLiteral("ValueChanged 3"), QStringLiteral("ArrivedLast"),
        QStringLiteral("ArrivedFirst")}},
      {"out of range accepted",
       0,
       10,
       5,
       40,
       {QStringLiteral("redraw"), QStringLiteral("ValueChanged 40")}},
  };
  for (const SetCase &c : cases) {
    Slider s(kHorizontal, 100, 16, c.min, c.max, c.value);
    s.model.setValue(c.set);
    EXPECT_EQ(s.take(), c.log) << c.name;
    EXPECT_EQ(s.model.value(), c.set) << c.name;
    EXPECT_EQ(s.model.lastReported(), c.set) << c.name;
  }
}

TEST(VelSliderModel, HostSettingValueAgainRaisesOnce) {
  Slider s(kHorizontal, 100, 16, 0, 10, 5);
  s.recorder.setValueInHandler = 8;  // the handler asks for 8 again while 8 is reported
  // Only one ValueChanged: 8 already counts as reported when the event is raised, so the handler's
  // second set of 8 equals it.
  s.model.setValue(8);
  EXPECT_EQ(s.take(), (QStringList{QStringLiteral("redraw"), QStringLiteral("ValueChanged 8")}));
}

TEST(VelSliderModel, MinAndMaxSets) {
  Slider s(kHorizontal, 100, 16, 0, 10, 8);
  // Setting Min moves the value to the new Min even though 8 lies within 5..10, raising
  // ValueChanged and ArrivedFirst; the range becomes 10 - 5 = 5.
  EXPECT_TRUE(s.model.setMin(5));
  EXPECT_EQ(s.take(), (QStringList{QStringLiteral("redraw"), QStringLiteral("ValueChanged 5"),
                                   QStringLiteral("ArrivedFirst")}));
  EXPECT_EQ(s.model.value(), 5);
  EXPECT_EQ(s.model.range(), 5);
  EXPECT_FLOAT_EQ(s.model.thumbLeft(), 0);

  // Not below Max: refused, nothing changes.
  EXPECT_FALSE(s.model.setMin(10));
  EXPECT_FALSE(s.model.setMin(12));
  EXPECT_TRUE(s.take().isEmpty());
  EXPECT_EQ(s.model.min(), 5);
  EXPECT_EQ(s.model.value(), 5);
  EXPECT_EQ(s.model.range(), 5);

  // Max is stored as given, with no event and no move.
  s.model.setMax(2);
  EXPECT_EQ(s.model.max(), 2);
  // The range is Max - Min as stored, so it goes negative here.
  EXPECT_EQ(s.model.range(), -3);
  EXPECT_TRUE(s.take().isEmpty());
  EXPECT_FLOAT_EQ(s.model.thumbLeft(), 0);
}

TEST(VelSliderModel, MinSetOnAFlatSliderPlacesTheThumbAtTheStart) {
  Slider s(kHorizontal, 100, 16, 0, 10, 10);
  s.model.setMax(0);  // Max equal to Min: the thumb stays at 84
  // Setting Min places the thumb at the start, even after Max was made equal to the old Min.
  ASSERT_TRUE(s.model.setMin(-5));
  EXPECT_EQ(s.model.value(), -5);
  EXPECT_FLOAT_EQ(s.model.thumbLeft(), 0);
}

struct MouseCase {
  const char *name;
  bool enabled, showTip;
  int button;
  float pressX, releaseX;
  QStringList log;
};

TEST(VelSliderModel, MouseEventOrder) {
  // Clicking the rail at x 95 centres the thumb there: the left is 95 - 8 = 87, clamped to 84,
  // which gives value 10.
  const QStringList pressOnRail{QStringLiteral("redraw"), QStringLiteral("ValueChanged 10")};
  // A click is raised only when the release lands inside the control, even when the slider is
  // disabled. A disabled slider raises no MouseDown or MouseUp, and the right button only closes
  // the tip.
  const MouseCase cases[] = {
      {"press on the thumb, release inside",
       true,
       false,
       1,
       50,
       50,
       {QStringLiteral("MouseDown 0"), QStringLiteral("click"), QStringLiteral("MouseUp 0"),
        QStringLiteral("closeTip")}},
      // the thumb's centre jumps under the pointer at 95: left 84, value 10
      {"press on the rail", true, false, 1, 95, 95,
       pressOnRail + QStringList{QStringLiteral("ArrivedLast"), QStringLiteral("MouseDown 0"),
                                 QStringLiteral("click"), QStringLiteral("MouseUp 0"),
                                 QStringLiteral("closeTip")}},
      {"value tip shown before MouseDown",
       true,
       true,
       1,
       50,
       50,
       {QStringLiteral("tip"), QStringLiteral("MouseDown 0"), QStringLiteral("click"),
        QStringLiteral("MouseUp 0"), QStringLiteral("closeTip")}},
      {"release outside: no click",
       true,
       false,
       1,
       50,
       120,
       {QStringLiteral("MouseDown 0"), QStringLiteral("redraw"), QStringLiteral("ValueChanged 10"),
        QStringLiteral("ArrivedLast"), QStringLiteral("MouseUp 0"), QStringLiteral("closeTip")}},
      {"disabled: the release still clicks",
       false,
       false,
       1,
       95,
       95,
       {QStringLiteral("click"), QStringLiteral("closeTip")}},
      {"right button does nothing but close", true, false, 2, 95, 95, {QStringLiteral("closeTip")}},
  };
  for (const MouseCase &c : cases) {
    Slider s(kHorizontal, 100, 16, 0, 10, 5);
    s.model.setEnabled(c.enabled);
    s.model.setShowValueTip(c.showTip);
    s.model.mousePress(c.button, 0, c.pressX, 8);
    // Moving only when the positions differ turns the release-outside case into a drag to x 120,
    // which clamps the thumb at 84 and the value at 10 before MouseUp.
    if (c.releaseX != c.pressX) s.model.mouseMove(c.releaseX, 8);
    s.model.mouseRelease(c.button, 0, c.releaseX, 8);
    EXPECT_EQ(s.take(), c.log) << c.name;
  }
}

TEST(VelSliderModel, ShiftStatePassesThrough) {
  Slider s(kHorizontal, 100, 16, 0, 10, 5);
  // MouseDown and MouseUp each carry the shift state of their own call, 3 and 4.
  s.model.mousePress(1, 3, 50, 8);
  s.model.mouseRelease(1, 4, 50, 8);
  EXPECT_EQ(s.take(), (QStringList{QStringLiteral("MouseDown 3"), QStringLiteral("click"),
                                   QStringLiteral("MouseUp 4"), QStringLiteral("closeTip")}));
}

TEST(VelSliderModel, LoadedValueCountsAsReported) {
  Slider s(kVertical, 16, 100, 0, 20, 10);
  // The loaded value 10 already counts as reported, so setting it again raises nothing; the thumb
  // top is (20 - 10) / 20 * 84 = 42.
  s.model.setValue(10);
  EXPECT_TRUE(s.take().isEmpty());
  EXPECT_FLOAT_EQ(s.model.thumbTop(), 42);
}

TEST(VelSliderModel, InitPropertiesAndResetThumb) {
  Slider s(kHorizontal, 100, 16, 0, 50, 25);
  // initProperties resets the slider to vertical with Max 10 and the value tip on. With height 16
  // and a 16-pixel thumb the track is 0, so the top is 0.
  s.model.initProperties();
  EXPECT_EQ(s.model.orientation(), kVertical);
  EXPECT_EQ(s.model.max(), 10);
  EXPECT_EQ(s.model.range(), 10);
  EXPECT_TRUE(s.model.showValueTip());
  EXPECT_FLOAT_EQ(s.model.thumbTop(), 0);  // height 16 - thumb 16
  s.model.setOrientation(kHorizontal);
  EXPECT_FLOAT_EQ(s.model.thumbLeft(), 0);
}

TEST(VelSliderModel, ValueTipBesideTheThumb) {
  // Horizontal trace: the thumb's centre is 300 + 42 + 8 = 350, and the tip, returned as 16 x 13
  // for the inputs 12 and 10, starts at 350 - 8 = 342 and 200 - 13 - 2 = 185.
  Slider h(kHorizontal, 100, 16, 0, 10, 5);
  // centred on the thumb, 2 pixels above it
  EXPECT_EQ(h.model.valueTipGeometry(300, 200, 12, 10), (TipGeometry{342, 185, 16, 13}));
  Slider v(kVertical, 16, 100, 0, 10, 5);
  // 2 pixels to the left, centred across
  EXPECT_EQ(v.model.valueTipGeometry(300, 200, 12, 10), (TipGeometry{282, 243, 16, 13}));
}

TEST(VelSliderModel, StoredPropertiesReadWithDefaults) {
  StoredProperties bag;
  // read returns the stored value for a written key and the given default otherwise; contains
  // reports only written keys.
  bag.write(QStringLiteral("Max"), 20);
  EXPECT_EQ(bag.read(QStringLiteral("Max"), 10).toInt(), 20);
  EXPECT_EQ(bag.read(QStringLiteral("Min"), 0).toInt(), 0);
  EXPECT_TRUE(bag.contains(QStringLiteral("Max")));
  EXPECT_FALSE(bag.contains(QStringLiteral("Min")));
}

}  // namespace
