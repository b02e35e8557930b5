/*
 * Drives the CD window's equaliser panel through its own widgets. Panel puts a CdEqualiserPart on
 * a shown page with a fake window state and fake audio, loads it, and by default opens the panel
 * with its button. The tests start streams, press the power switch, pick presets from the list,
 * drag a band slider and press the default, close and lock controls. They then read back the
 * slider values and the gains the fake audio holds for each stream's ten band effects. The sliders
 * move whether the switch is on or off, but the gains follow them only while it is on and read 0
 * dB while it is off.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include "cdwindow/cdequaliser.h"
#include "controls/velslider.h"
#include "tests/support/fakewindowstate.h"
#include "tests/unit/cdwindow/fake_equaliser_audio.h"

using varelune::controls::velSlider;
using namespace varelune::cdwindow;

namespace {

// page, state and audio are declared before part, so they are built before part's initializer
// takes them, and part is destroyed before them.
struct Panel {
  QWidget page;
  FakeWindowState state;
  FakeEqualiserAudio audio;
  CdEqualiserPart part{&page, state, &audio};

  // open: the user has opened the panel with the equaliser button.
  explicit Panel(bool open = true) {
    // The page is shown at a fixed size, because isVisible needs shown ancestors and the geometry
    // checks need real sizes.
    page.resize(442, 284);
    page.show();
    part.formLoad();
    if (open) QTest::mouseClick(part.CmdEQ, Qt::LeftButton);
  }
  // Every read also checks each band's centre and bandwidth, so each gain check confirms that the
  // band table has not changed.
  std::array<float, kEqBandCount> gains() {
    std::array<float, kEqBandCount> result{};
    for (int b = 0; b < kEqBandCount; ++b) {
      EqParameters p;
      EXPECT_TRUE(audio.getParameters(part.equaliser().effects()[b], &p));
      EXPECT_FLOAT_EQ(p.centre, kEqBandCentres[b]);
      EXPECT_FLOAT_EQ(p.bandwidth, 18);
      result[b] = p.gain;
    }
    return result;
  }
  EqSliderValues sliders() const {
    EqSliderValues v{};
    for (int b = 0; b < kEqBandCount; ++b) v[b] = part.Eq[b]->value();
    return v;
  }
  // The user's pick in the list, as the list reports it.
  void choose(const QString &name) {
    // setCurrentIndex does not emit activated, which Qt sends only for user picks, so the signal
    // is emitted by hand to act like the user.
    const int index = part.ComEQSet->findText(name);
    ASSERT_GE(index, 0);
    part.ComEQSet->setCurrentIndex(index);
    emit part.ComEQSet->activated(index);
  }
  void startStream(DWORD stream) {
    // The fake state's stream is set first, so that it agrees with the stream passed to
    // streamStarted.
    state.stream = stream;
    part.streamStarted(stream, 0);
  }
};

const std::array<float, kEqBandCount> kFlat{};
// Each gain is the slider value minus the flat 10: Rock's 14 gives 4, 6 gives -4 and 16 gives 6.
const std::array<float, kEqBandCount> kRockGains = {4, 2, -2, -4, -2, 2, 4, 6, 6, 6};
const EqSliderValues kRockValues = {14, 12, 8, 6, 8, 12, 14, 16, 16, 16};

TEST(CdEqualiser, ControlsByTheirNames) {
  Panel p;
  for (const char *name : {"CmdEQ", "PicEQ", "EQPower", "CmdDefEQ", "ComEQSet", "CmdEQExit"})
    EXPECT_NE(p.page.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
  for (int b = 0; b < kEqBandCount; ++b) {
    velSlider *slider = p.page.findChild<velSlider *>(QStringLiteral("Eq(%1)").arg(b));
    // The band sliders are named "Eq(0)" to "Eq(9)" and must be the same objects as part.Eq.
    ASSERT_EQ(slider, p.part.Eq[b]);
    EXPECT_EQ(slider->orientation(), 1);
    EXPECT_EQ(slider->min(), 0);
    EXPECT_EQ(slider->max(), 20);
    EXPECT_FALSE(slider->showValueTip());
    EXPECT_EQ(slider->railStyle(), 99);
    // left to right in band order, inside the panel
    if (b > 0) {
      EXPECT_GT(slider->x(), p.part.Eq[b - 1]->x());
    }
    EXPECT_TRUE(p.part.PicEQ->rect().contains(slider->geometry()));
  }
  // The list holds 18 entries, one for each preset; EveryPresetThroughTheList checks their order.
  EXPECT_EQ(p.part.ComEQSet->count(), 18);
  EXPECT_EQ(p.part.ComEQSet->itemText(5), QStringLiteral("Full Bass & Treble"));
  EXPECT_EQ(p.part.CmdEQExit->text(), QStringLiteral("關 閉"));
  EXPECT_EQ(p.part.EQPower->toolTip(), QStringLiteral("啟動 / 關閉等化器"));
  EXPECT_EQ(p.part.CmdDefEQ->toolTip(), QStringLiteral("等化器預設值"));
  EXPECT_EQ(p.part.CmdEQ->toolTip(), QStringLiteral("等化器"));
}

TEST(CdEqualiser, AtLoadOffFlatAndHidden) {
  // The panel is not opened here, so PicEQ must still be hidden after load.
  Panel p(false);
  EXPECT_FALSE(p.part.EQOn());
  EXPECT_FALSE(p.part.EQPower->isChecked());
  EXPECT_FALSE(p.part.PicEQ->isVisible());
  EXPECT_EQ(p.part.ComEQSet->currentIndex(), 0);
  EXPECT_EQ(p.sliders(), (EqSliderValues{10, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
}

TEST(CdEqualiser, RockThroughThePanelThenOff) {
  Panel p;
  p.startStream(7);
  // The panel is open but the switch is still off, and the stream already has its ten effects.
  EXPECT_EQ(p.audio.streamOf.size(), 10u);  // ten effects on the stream
  QTest::mouseClick(p.part.EQPower, Qt::LeftButton);
  ASSERT_TRUE(p.part.EQOn());
  p.choose(QStringLiteral("Rock"));
  EXPECT_EQ(p.sliders(), kRockValues);
  EXPECT_EQ(p.gains(), kRockGains);  // at once, band by band

  QTest::mouseClick(p.part.EQPower, Qt::LeftButton);
  EXPECT_FALSE(p.part.EQOn());
  EXPECT_EQ(p.gains(), kFlat);
  // Switching off flattens every gain but leaves the sliders where the user put them.
  EXPECT_EQ(p.sliders(), kRockValues);  // the sliders keep what they show
}

// The list shows the presets in their order; each one chosen there moves
// every band slider to its value and every band's gain with it at once.
TEST(CdEqualiser, EveryPresetThroughTheList) {
  Panel p;
  p.startStream(7);
  QTest::mouseClick(p.part.EQPower, Qt::LeftButton);
  ASSERT_EQ(p.part.ComEQSet->count(), static_cast<int>(eqPresets().size()));
  for (int entry = 0; entry < p.part.ComEQSet->count(); ++entry) {
    const EqPreset &preset = eqPresets()[static_cast<size_t>(entry)];
    SCOPED_TRACE(preset.name);
    EXPECT_EQ(p.part.ComEQSet->itemText(entry), QString::fromLatin1(preset.name));
    p.choose(p.part.ComEQSet->itemText(entry));
    EXPECT_EQ(p.sliders(), preset.values);
    std::array<float, kEqBandCount> gains{};
    // The expected gains come from eqGainForValue, so the presets and the value-to-gain conversion
    // are checked together.
    for (int b = 0; b < kEqBandCount; ++b) gains[b] = eqGainForValue(preset.values[b]);
    EXPECT_EQ(p.gains(), gains);
  }
}

TEST(CdEqualiser, OffSlidersMoveSilentlyUntilSwitchedOn) {
  Panel p;
  p.startStream(7);
  p.choose(QStringLiteral("Rock"));
  // While the switch is off, a preset moves the sliders but the gains stay at 0 dB; switching on
  // applies the sliders at once.
  EXPECT_EQ(p.gains(), kFlat);
  QTest::mouseClick(p.part.EQPower, Qt::LeftButton);
  EXPECT_EQ(p.gains(), kRockGains);
}

TEST(CdEqualiser, NewStreamGetsTenEffectsOfItsOwn) {
  Panel p;
  p.choose(QStringLiteral("Rock"));
  QTest::mouseClick(p.part.EQPower, Qt::LeftButton);
  p.startStream(7);
  p.startStream(8);
  EXPECT_EQ(p.audio.effectsOn(8), 10);
  // Two streams with ten effects each; the effects made for stream 7 are still counted.
  EXPECT_EQ(p.audio.streamOf.size(), 20u);
  EXPECT_EQ(p.gains(), kRockGains);

  QTest::mouseClick(p.part.EQPower, Qt::LeftButton);
  // Stream 9 starts while the switch is off, so its new effects get 0 dB.
  p.startStream(9);  // off: 0 dB whatever the sliders show
  EXPECT_EQ(p.gains(), kFlat);
}

TEST(CdEqualiser, WithoutAStreamTheSwitchAndSlidersStillChange) {
  Panel p;
  QTest::mouseClick(p.part.EQPower, Qt::LeftButton);
  p.choose(QStringLiteral("Pop"));
  EXPECT_TRUE(p.part.EQOn());
  // With no stream, no effect exists yet. The switch state and Pop's sliders are kept and applied
  // when stream 3 starts, so band 0 reads -3.
  EXPECT_TRUE(p.audio.parameters.empty());
  p.startStream(3);
  EXPECT_EQ(p.gains()[0], -3);
}

TEST(CdEqualiser, DraggingABandChangesItsGainWhileOn) {
  Panel p;
  p.startStream(7);
  QTest::mouseClick(p.part.EQPower, Qt::LeftButton);
  velSlider *band = p.part.Eq[4];
  // The press lands 5 pixels below the top of the thumb. The drag ends 50 pixels above the slider,
  // so the value clamps to the maximum of 20, which gives a 10 dB gain. Band 3, still flat, stays
  // at 0.
  const QPointF thumb(band->width() / 2.0, band->model().thumbTop() + 5);
  auto send = [band](QEvent::Type type, QPointF pos) {
    QMouseEvent event(type, pos, band->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(band, &event);
  };
  send(QEvent::MouseButtonPress, thumb);
  send(QEvent::MouseMove, QPointF(thumb.x(), -50));
  send(QEvent::MouseButtonRelease, QPointF(thumb.x(), -50));
  EXPECT_EQ(band->value(), 20);
  EXPECT_FLOAT_EQ(p.gains()[4], 10);
  EXPECT_FLOAT_EQ(p.gains()[3], 0);
}

TEST(CdEqualiser, DefaultButtonSelectsDefault) {
  Panel p;
  p.startStream(7);
  QTest::mouseClick(p.part.EQPower, Qt::LeftButton);
  p.choose(QStringLiteral("Techno"));
  // The default button selects list entry 0 and the flat values; with the switch on, 10 gives 0 dB
  // on each band.
  QTest::mouseClick(p.part.CmdDefEQ, Qt::LeftButton);
  EXPECT_EQ(p.part.ComEQSet->currentIndex(), 0);
  EXPECT_EQ(p.sliders(), (EqSliderValues{10, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
  EXPECT_EQ(p.gains(), kFlat);
}

TEST(CdEqualiser, PanelOpensAndClosesWithItsButtons) {
  Panel p(false);
  QTest::mouseClick(p.part.CmdEQ, Qt::LeftButton);
  EXPECT_TRUE(p.part.PicEQ->isVisible());
  EXPECT_FALSE(p.part.CmdEQ->isEnabled());
  QTest::mouseClick(p.part.CmdEQExit, Qt::LeftButton);
  EXPECT_FALSE(p.part.PicEQ->isVisible());
  EXPECT_TRUE(p.part.CmdEQ->isEnabled());
}

TEST(CdEqualiser, LockedDuringARip) {
  Panel p;
  // The lock turns off the panel, the list and the close button, and unlocking turns them back on.
  p.part.inputsLocked(true);
  EXPECT_FALSE(p.part.PicEQ->isEnabled());
  EXPECT_FALSE(p.part.ComEQSet->isEnabled());
  EXPECT_FALSE(p.part.CmdEQExit->isEnabled());
  p.part.inputsLocked(false);
  EXPECT_TRUE(p.part.PicEQ->isEnabled());
  EXPECT_TRUE(p.part.ComEQSet->isEnabled());
  EXPECT_TRUE(p.part.CmdEQExit->isEnabled());
}

}  // namespace
