/*
 * Exercises the CD window's equaliser panel over the audio libraries that are really loaded. Each
 * test loads the libraries, writes a tone WAV, opens two decode streams of it, and shows the panel
 * after clicking its equaliser button. start() hands one stream to the panel, which puts ten
 * parametric effects on it. gains() reads those effects back, while filtered() compares that
 * stream's next samples with the same samples from the second, untouched stream. Switching the
 * equaliser off sets every gain to zero rather than removing the effects, so gains() can still
 * read all ten.
 */
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "cdwindow/cdequaliser.h"
#include "common/modbass.h"
#include "tests/support/fakewindowstate.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using namespace varelune;
using namespace varelune::cdwindow;

namespace {

// The panel over the real audio library, on a decode stream of a tone.
class RealEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    const Status status = loadBassLibraries(testing_support::buildDir());
    ASSERT_TRUE(status.ok()) << status.message;
    const QString wav = folder.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testing_support::makeTone(wav));
    const QByteArray path = wav.toUtf8();
    // Both streams are opened the same way from the same file, so without effects their samples
    // match byte for byte.
    stream = bass().BASS_StreamCreateFile(0, path.constData(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(stream, 0u);
    plain = bass().BASS_StreamCreateFile(0, path.constData(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(plain, 0u);
    page.resize(442, 284);
    page.show();
    part = std::make_unique<CdEqualiserPart>(&page, state);
    part->formLoad();
    QTest::mouseClick(part->CmdEQ, Qt::LeftButton);
  }
  void TearDown() override {
    // Teardown runs in order: the panel first, then the streams its effects sit on, then the
    // libraries that every call goes through.
    part.reset();
    if (stream) bass().BASS_StreamFree(stream);
    if (plain) bass().BASS_StreamFree(plain);
    unloadBassLibraries();
  }
  void start() {
    state.stream = stream;
    part->streamStarted(stream, 0);
  }
  std::array<float, kEqBandCount> gains() {
    std::array<float, kEqBandCount> result{};
    for (int b = 0; b < kEqBandCount; ++b) {
      BASS_FXPARAMEQ p{};
      // Only the gain may vary: each band keeps its centre from kEqBandCentres and a bandwidth of
      // 18, and a failed read names the band index.
      EXPECT_TRUE(bass().BASS_FXGetParameters(part->equaliser().effects()[b], &p)) << b;
      EXPECT_FLOAT_EQ(p.fCenter, kEqBandCentres[b]);
      EXPECT_FLOAT_EQ(p.fBandwidth, 18);
      result[b] = p.fGain;
    }
    return result;
  }
  // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so it is
  // emitted here by hand; a name missing from the list fails the test.
  void choose(const char *name) {
    const int index = part->ComEQSet->findText(QString::fromLatin1(name));
    ASSERT_GE(index, 0);
    part->ComEQSet->setCurrentIndex(index);
    emit part->ComEQSet->activated(index);
  }

  // Whether the next samples of the stream differ from the same samples of
  // a stream of the same file without effects.
  bool filtered() {
    QByteArray heard(8192, '\0'), source(8192, '\0');
    // Both streams are read by the same byte count, which is checked, so they stay on the same
    // position across calls and the comparison stays valid.
    const DWORD got = bass().BASS_ChannelGetData(stream, heard.data(), DWORD(heard.size()));
    EXPECT_EQ(bass().BASS_ChannelGetData(plain, source.data(), DWORD(source.size())), got);
    return heard != source;
  }

  QTemporaryDir folder;
  QWidget page;
  FakeWindowState state;
  DWORD stream = 0;
  DWORD plain = 0;
  std::unique_ptr<CdEqualiserPart> part;
};

TEST_F(RealEffects, TenEffectsOnTheStream) {
  start();
  std::set<std::uint32_t> handles(part->equaliser().effects().begin(),
                                  part->equaliser().effects().end());
  // There are ten distinct effects and none has a zero handle, and every gain starts at zero.
  EXPECT_EQ(handles.size(), 10u);
  EXPECT_EQ(handles.count(0), 0u);
  EXPECT_EQ(gains(), (std::array<float, kEqBandCount>{}));
}

TEST_F(RealEffects, RockThroughThePanelThenOffIsFlat) {
  start();
  QTest::mouseClick(part->EQPower, Qt::LeftButton);
  choose("Rock");
  EXPECT_EQ(gains(), (std::array<float, kEqBandCount>{4, 2, -2, -4, -2, 2, 4, 6, 6, 6}));
  QTest::mouseClick(part->EQPower, Qt::LeftButton);
  EXPECT_EQ(gains(), (std::array<float, kEqBandCount>{}));
}

// The switch as a user, a keyboard or a screen reader works it: each way
// switches the equaliser itself, as the effects' gains and the samples show.
TEST_F(RealEffects, EveryWayOfTogglingTheSwitchSwitchesTheEqualiser) {
  const auto act = [](QCheckBox *box, const QString &action) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(action);
  };
  struct Way {
    const char *name;
    std::function<void(QCheckBox *)> toggle;
  };
  const Way ways[] = {
      {"mouse click", [](QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton); }},
      {"Space", [](QCheckBox *box) { QTest::keyClick(box, Qt::Key_Space); }},
      {"accessible toggle",
       [&](QCheckBox *box) { act(box, QAccessibleActionInterface::toggleAction()); }},
      {"accessible press",
       [&](QCheckBox *box) {
         const bool was = box->isChecked();
         act(box, QAccessibleActionInterface::pressAction());
         // A press is an animated click: it lands a moment later.
         QTRY_COMPARE_WITH_TIMEOUT(box->isChecked(), !was, 5000);
       }},
  };
  // The Rock preset is chosen while the switch is off. Each way then switches it on and off again,
  // so the next way starts from off, and switching on has to apply Rock's gains.
  start();
  choose("Rock");
  const std::array<float, kEqBandCount> rock{4, 2, -2, -4, -2, 2, 4, 6, 6, 6};
  for (const Way &way : ways) {
    SCOPED_TRACE(way.name);
    EXPECT_FALSE(filtered());
    way.toggle(part->EQPower);
    EXPECT_TRUE(part->EQPower->isChecked());
    EXPECT_TRUE(part->EQOn());
    EXPECT_EQ(gains(), rock);
    EXPECT_TRUE(filtered());
    way.toggle(part->EQPower);
    EXPECT_FALSE(part->EQPower->isChecked());
    EXPECT_FALSE(part->EQOn());
    EXPECT_EQ(gains(), (std::array<float, kEqBandCount>{}));
    EXPECT_FALSE(filtered());
  }
}

}  // namespace
