/*
 * Exercises the velSlider widget end to end: loading from a StoredProperties bag, the picture it
 * draws into surface(), the signals a mouse drag raises and their order, behaviour while disabled,
 * what a screen reader sees, the value tip during a drag, what WriteProperties keeps, and the
 * check on Min. sendMouse delivers mouse events synchronously, so a test can read the value,
 * surface or log right after a call without running the event loop. EventLog gathers every slider
 * signal into a single list so tests compare whole sequences, and horizontalBag builds the
 * property bag most tests load.
 */
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/frmvaluetip.h"
#include "controls/velslider.h"
#include "controls/velslider_paint.h"

using varelune::controls::frmValueTip;
using varelune::controls::StoredProperties;
using varelune::controls::velSlider;

namespace {

// Builds the event by hand and passes it straight to the widget with QApplication::sendEvent, so
// the slider's handlers have run by the time this returns; the global position is mapped from the
// widget, so it stays right when the form or slider has been moved.
void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, QPointF pos,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // A release reports no button still held, as after letting go; press and move report the given
  // button as held.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
  QApplication::sendEvent(widget, &event);
}

// Every signal of the slider into one ordered log.
struct EventLog {
  // One list for all signals keeps their relative order, which separate spies would lose.
  QStringList log;
  explicit EventLog(velSlider *s) {
    QObject::connect(s, &velSlider::click, [this] { log << QStringLiteral("click"); });
    QObject::connect(s, &velSlider::ArrivedFirst,
                     [this] { log << QStringLiteral("ArrivedFirst"); });
    QObject::connect(s, &velSlider::ArrivedLast, [this] { log << QStringLiteral("ArrivedLast"); });
    // ValueChanged is connected without an argument, so the lambda reads value() at emission and
    // each entry shows what the slider holds when it reports.
    QObject::connect(s, &velSlider::ValueChanged,
                     [this, s] { log << QStringLiteral("ValueChanged %1").arg(s->value()); });
    // The int is logged as given; the drag test expects 1 for a press with Shift and 0 for a
    // release without modifiers.
    QObject::connect(s, &velSlider::MouseDown,
                     [this](int shift) { log << QStringLiteral("MouseDown %1").arg(shift); });
    QObject::connect(s, &velSlider::MouseUp,
                     [this](int shift) { log << QStringLiteral("MouseUp %1").arg(shift); });
  }
};

// A horizontal slider as the CD window places them: picture rail, our thumb.
StoredProperties horizontalBag(int min, int max, int value, bool tip) {
  // The 120-pixel rail picture gives the 124-pixel width the loading test expects, and RailStyle
  // 99 goes with a picture rail, unlike the default style, which draws an edge rail.
  StoredProperties bag;
  bag.write(QStringLiteral("SliderIcon"), varelune::controls::sliderThumbPicture(0));
  bag.write(QStringLiteral("Orientation"), 0);
  bag.write(QStringLiteral("RailPicture"), varelune::controls::sliderRailPicture(0, 120));
  bag.write(QStringLiteral("RailStyle"), 99);
  bag.write(QStringLiteral("ShowValueTip"), tip);
  bag.write(QStringLiteral("Min"), min);
  bag.write(QStringLiteral("Max"), max);
  bag.write(QStringLiteral("Value"), value);
  return bag;
}

TEST(VelSlider, LoadSizesFromPicturesAndRaisesNothing) {
  QWidget form;
  velSlider slider(&form);
  EventLog events(&slider);
  // Loading the bag raises no signal, which the empty log below checks.
  slider.ReadProperties(horizontalBag(0, 100, 30, false));
  form.show();
  // 120 + 4 wide, as high as the 18-pixel thumb
  EXPECT_EQ(slider.size(), QSize(124, 18));
  EXPECT_EQ(slider.value(), 30);
  EXPECT_TRUE(events.log.isEmpty());
  // Setting the value the slider already holds neither redraws nor reports, so the redraw count is
  // compared before and after.
  const int before = slider.redrawCount();
  slider.setValue(30);  // the loaded value counts as reported
  EXPECT_EQ(slider.redrawCount(), before);
  EXPECT_TRUE(events.log.isEmpty());
}

TEST(VelSlider, DrawsRailPictureAndThumbWhereTheModelSays) {
  QWidget form;
  velSlider slider(&form);
  StoredProperties bag = horizontalBag(0, 10, 5, false);
  // 0x00FF00 is green whether read as BGR or RGB, so QColor(0, 255, 0) below matches either way.
  bag.write(QStringLiteral("BackColor"), 0x00FF00u);  // pure green in &HBBGGRR
  slider.ReadProperties(bag);
  form.show();
  const QImage &surface = slider.surface();
  ASSERT_EQ(surface.size(), QSize(124, 18));
  // thumb left = (124 - 11) * 5 / 10 = 56.5 -> drawn from 56
  const int thumbLeft = 56;
  const QColor back(0, 255, 0);
  // The corner and the far-left column keep the back colour, the groove at column 10 does not, and
  // rows 2 and 3 of the thumb match, so the thumb covers rows the 6-pixel rail leaves to the back
  // colour.
  EXPECT_EQ(surface.pixelColor(0, 0), back);
  EXPECT_EQ(surface.pixelColor(1, 9), back);              // left of the rail
  EXPECT_NE(surface.pixelColor(10, 9), back);             // the rail's groove
  EXPECT_EQ(surface.pixelColor(10, 2), back);             // above the 6-pixel rail
  EXPECT_NE(surface.pixelColor(thumbLeft + 4, 2), back);  // thumb reaches the top
  EXPECT_EQ(surface.pixelColor(thumbLeft + 4, 2), surface.pixelColor(thumbLeft + 4, 3));

  // At Max the left edge is (124 - 11) * 10 / 10 = 113, so the thumb covers 113..123 and column
  // 118 lies inside it, while column 60 shows the back colour again.
  slider.setValue(10);
  EXPECT_NE(slider.surface().pixelColor(123 - 5, 2), back);  // thumb at the right end
  EXPECT_EQ(slider.surface().pixelColor(thumbLeft + 4, 2), back);
}

TEST(VelSlider, EdgeRailDrawnForEdgeStyles) {
  QWidget form;
  velSlider slider(&form);
  // No bag is loaded, so the default rail style applies; the asked height of 30 comes out as 16,
  // as the size check shows.
  slider.setOrientation(0);
  slider.resize(100, 30);
  form.show();
  ASSERT_EQ(slider.size(), QSize(100, 16));
  // A white back colour makes every rail pixel show up as a difference.
  slider.setBackcolor(0xFFFFFF);
  // the sunken rail: left 6, top 6, right 94, bottom 10; sample far from the thumb at 0
  const QImage &surface = slider.surface();
  // Rows 5 and 10 stay white and row 6 does not, matching an edge from top 6 to bottom 10.
  EXPECT_NE(surface.pixelColor(80, 6), QColor(Qt::white));
  EXPECT_EQ(surface.pixelColor(80, 5), QColor(Qt::white));
  EXPECT_EQ(surface.pixelColor(80, 10), QColor(Qt::white));
  // The same pixel is read again right after the style change, so the surface is expected to be
  // redrawn at once.
  slider.setRailStyle(4);  // no edge
  EXPECT_EQ(slider.surface().pixelColor(80, 6), QColor(Qt::white));
}

TEST(VelSlider, DragByMouseRaisesEventsInOrder) {
  QWidget form;
  velSlider slider(&form);
  slider.ReadProperties(horizontalBag(0, 10, 0, false));
  form.show();
  // The log is attached only after loading and showing, so it holds just the drag's signals.
  EventLog events(&slider);
  // A press on the rail brings the thumb's centre (5.5) under the pointer:
  // left 62 - 5.5 = 56.5, half of the 113-pixel track -> 5.
  sendMouse(&slider, QEvent::MouseButtonPress, Qt::LeftButton, {62, 9}, Qt::ShiftModifier);
  // The move goes past the right end; the value stops at Max 10, and reaching it raises
  // ArrivedLast after the ValueChanged.
  sendMouse(&slider, QEvent::MouseMove, Qt::LeftButton, {200, 9});
  sendMouse(&slider, QEvent::MouseButtonRelease, Qt::LeftButton, {200, 9});
  // On the press the value changes before MouseDown is raised.
  EXPECT_EQ(events.log,
            (QStringList{QStringLiteral("ValueChanged 5"), QStringLiteral("MouseDown 1"),
                         QStringLiteral("ValueChanged 10"), QStringLiteral("ArrivedLast"),
                         QStringLiteral("MouseUp 0")}));
  EXPECT_EQ(slider.value(), 10);
}

// Enabled is the widget's one flag, whoever sets it: the slider itself, code
// holding a QWidget pointer, or a disabled parent. A press then does nothing
// and a release inside still clicks, with the mouse as the window system
// delivers it.
TEST(VelSlider, DisabledSliderStillClicks) {
  // Each row disables the slider one way and states the Enabled value WriteProperties should then
  // hold.
  struct Row {
    const char *name;
    void (*disable)(QWidget &form, velSlider &slider);
    bool stored;  // the Enabled the form data keeps
  };
  // A disabled parent leaves the slider's own setting alone, so only that row stores true, while
  // isEnabled() is false in every row.
  const Row rows[] = {
      {"slider", [](QWidget &, velSlider &s) { s.setEnabled(false); }, false},
      {"widget pointer",
       [](QWidget &, velSlider &s) { static_cast<QWidget &>(s).setEnabled(false); }, false},
      {"form data",
       [](QWidget &, velSlider &s) {
         StoredProperties bag = horizontalBag(0, 10, 0, false);
         bag.write(QStringLiteral("Enabled"), false);
         s.ReadProperties(bag);
       },
       false},
      {"parent", [](QWidget &form, velSlider &) { form.setEnabled(false); }, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    QWidget form;
    velSlider slider(&form);
    slider.ReadProperties(horizontalBag(0, 10, 0, false));
    form.show();
    // QTest's mouse helpers are used here in place of sendMouse, so the form must be exposed
    // before they are driven.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    row.disable(form, slider);
    const QWidget &asWidget = slider;
    EXPECT_FALSE(asWidget.isEnabled());
    // The model follows the widget's effective enabled state, whichever way it was cleared.
    EXPECT_FALSE(slider.model().enabled());
    // A missing Enabled key reads as true here, so true means the key was absent or true.
    EXPECT_EQ(slider.WriteProperties().read(QStringLiteral("Enabled"), true).toBool(), row.stored);
    EventLog events(&slider);
    // Press at 100 and release at 110 both lie inside the 124 by 18 slider, so a click is raised
    // but no MouseDown, MouseUp or ValueChanged, and the value stays 0.
    QTest::mousePress(&slider, Qt::LeftButton, {}, {100, 9});
    QTest::mouseMove(&slider, {110, 9});
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, {110, 9});
    EXPECT_EQ(events.log, QStringList{QStringLiteral("click")});
    EXPECT_EQ(slider.value(), 0);

    // Both flags are set back, as the parent row cleared the form's and the others the slider's.
    form.setEnabled(true);
    slider.setEnabled(true);
    EXPECT_TRUE(slider.model().enabled());
    events.log.clear();
    // Once enabled, a press raises MouseDown with 0 for no modifiers; the log is joined into the
    // failure text to show what came instead.
    QTest::mousePress(&slider, Qt::LeftButton, {}, {100, 9});
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, {100, 9});
    EXPECT_TRUE(events.log.contains(QStringLiteral("MouseDown 0")))
        << events.log.join(u',').toStdString();
  }
}

// A screen reader finds each slider as a slider with its name and value,
// reads its range and moves it.
TEST(VelSlider, AScreenReaderSeesASliderWithNameAndValue) {
  QWidget form;
  velSlider volume(&form);
  volume.ReadProperties(horizontalBag(-100, 100, 30, false));
  // The band slider below gets only a tool tip, which the reader then reports as its name.
  volume.setAccessibleName(QStringLiteral("Volume"));
  velSlider band(&form);
  band.setToolTip(QStringLiteral("60 Hz"));
  form.show();
  QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&volume);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->role(), QAccessible::Slider);
  EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Volume"));
  EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("30"));
  QAccessibleValueInterface *value = reader->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toInt(), 30);
  EXPECT_EQ(value->minimumValue().toInt(), -100);
  EXPECT_EQ(value->maximumValue().toInt(), 100);
  EXPECT_EQ(value->minimumStepSize().toInt(), 1);

  EventLog events(&volume);
  value->setCurrentValue(-40);
  EXPECT_EQ(volume.value(), -40);
  EXPECT_EQ(events.log, QStringList{QStringLiteral("ValueChanged -40")});
  // 500 lies above Max, so the value is clamped to 100 rather than refused.
  value->setCurrentValue(500);
  EXPECT_EQ(volume.value(), 100);

  // While disabled the reader sees the disabled state and setting a value has no effect, so the
  // value stays 100.
  volume.setEnabled(false);
  EXPECT_TRUE(reader->state().disabled);
  value->setCurrentValue(0);
  EXPECT_EQ(volume.value(), 100);

  QAccessibleInterface *unnamed = QAccessible::queryAccessibleInterface(&band);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->role(), QAccessible::Slider);
  EXPECT_EQ(unnamed->text(QAccessible::Name), QStringLiteral("60 Hz"));
}

TEST(VelSlider, ValueTipFollowsTheDragAndCloses) {
  QWidget form;
  // Moving the form and slider off the origin makes global and local coordinates differ, so the
  // tip position checks exercise the mapping.
  form.move(200, 150);
  velSlider slider(&form);
  slider.move(10, 40);
  slider.ReadProperties(horizontalBag(-100, 100, 0, true));
  form.show();
  sendMouse(&slider, QEvent::MouseButtonPress, Qt::LeftButton, {62, 9});
  // The tip is one shared window looked up through existing(), present once the press has opened
  // it.
  frmValueTip *tip = frmValueTip::existing();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isVisible());
  // Dragging to column 0 puts the thumb at the start, value -100, which the label shows.
  sendMouse(&slider, QEvent::MouseMove, Qt::LeftButton, {0, 9});
  EXPECT_EQ(tip->label()->text(), QStringLiteral("-100"));
  const QSize label = tip->label()->size();
  const QPoint origin = slider.mapToGlobal(QPoint(0, 0));
  // thumb at the start: centred over it, 2 pixels above
  EXPECT_EQ(tip->geometry().bottom() + 1, origin.y() - 2);
  EXPECT_EQ(tip->size(), QSize(label.width() + 4, label.height() + 3));
  // The thumb's centre is 5.5 pixels from the slider's left edge, so the tip's centre is expected
  // within a pixel of origin + 5.
  EXPECT_NEAR(tip->geometry().center().x(), origin.x() + 5, 1);
  sendMouse(&slider, QEvent::MouseButtonRelease, Qt::LeftButton, {0, 9});
  EXPECT_FALSE(tip->isVisible());
}

TEST(VelSlider, VerticalBandSliderDragsUpToMax) {
  QWidget form;
  velSlider slider(&form);
  StoredProperties bag;
  bag.write(QStringLiteral("SliderIcon"), varelune::controls::sliderThumbPicture(1));
  bag.write(QStringLiteral("RailPicture"), varelune::controls::sliderRailPicture(1, 90));
  bag.write(QStringLiteral("RailStyle"), 99);
  bag.write(QStringLiteral("ShowValueTip"), false);
  bag.write(QStringLiteral("Max"), 20);
  bag.write(QStringLiteral("Value"), 10);
  slider.ReadProperties(bag);
  form.show();
  // With this bag the slider comes out 18 by 94, the 90-pixel rail plus 4, and Min stays at its
  // default.
  ASSERT_EQ(slider.size(), QSize(18, 94));
  EXPECT_FLOAT_EQ(slider.model().thumbTop(), 41.5f);  // (94 - 11) / 2
  EventLog events(&slider);
  // 47 - 5.5 = 41.5 is where the thumb already sits at value 10, so the press changes nothing and
  // MouseDown comes first in the log.
  sendMouse(&slider, QEvent::MouseButtonPress, Qt::LeftButton, {9, 47});
  // y = -20 lies above the top, the Max end of this slider, so the value clamps to 20 and
  // ArrivedLast follows.
  sendMouse(&slider, QEvent::MouseMove, Qt::LeftButton, {9, -20});
  sendMouse(&slider, QEvent::MouseButtonRelease, Qt::LeftButton, {9, -20});
  EXPECT_EQ(slider.value(), 20);
  EXPECT_EQ(events.log,
            (QStringList{QStringLiteral("MouseDown 0"), QStringLiteral("ValueChanged 20"),
                         QStringLiteral("ArrivedLast"), QStringLiteral("MouseUp 0")}));
}

TEST(VelSlider, WriteKeepsOnlyWhatDiffersFromDefaults) {
  QWidget form;
  velSlider plain(&form);
  // The default thumb icon is always kept, like any picture.
  EXPECT_EQ(plain.WriteProperties().keys(), QStringList{QStringLiteral("SliderIcon")});

  velSlider band(&form);
  band.ReadProperties(horizontalBag(-100, 100, 0, false));
  band.setEnabled(false);
  band.setBackcolor(0x123456);
  const StoredProperties bag = band.WriteProperties();
  // Value 0 is absent from the expected keys, as it matches the default, while BackColor and
  // Enabled, set after loading, are kept; the keys are expected in this order, not sorted.
  EXPECT_EQ(bag.keys(), (QStringList{QStringLiteral("BackColor"), QStringLiteral("Enabled"),
                                     QStringLiteral("SliderIcon"), QStringLiteral("Orientation"),
                                     QStringLiteral("RailPicture"), QStringLiteral("RailStyle"),
                                     QStringLiteral("ShowValueTip"), QStringLiteral("Min"),
                                     QStringLiteral("Max")}));

  velSlider copy(&form);
  // Reading the written bag back gives the same range, style, state, colour, rail picture and
  // size.
  copy.ReadProperties(bag);
  EXPECT_EQ(copy.min(), -100);
  EXPECT_EQ(copy.max(), 100);
  EXPECT_EQ(copy.railStyle(), 99);
  EXPECT_FALSE(copy.isEnabled());
  EXPECT_EQ(copy.backcolor(), 0x123456u);
  EXPECT_EQ(copy.railPicture().size(), QSize(120, 6));
  EXPECT_EQ(copy.size(), band.size());
}

TEST(VelSlider, MinRefusedAtOrAboveMax) {
  QWidget form;
  velSlider slider(&form);
  // 10 is refused, so the default Max is 10 or less, and Min stays 0.
  EXPECT_FALSE(slider.setMin(10));
  EXPECT_EQ(slider.min(), 0);
  // Raising Min to 3 pulls the value of 0 up to 3 with it.
  EXPECT_TRUE(slider.setMin(3));
  EXPECT_EQ(slider.value(), 3);
}

}  // namespace
