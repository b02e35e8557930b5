// The spectrum's picture for fixed samples: the bars that the real audio
// library's FFT and the display's smoothing give, tick after tick, and what
// the box shows on the screen. Pinned so that a faster spectrum keeps
// drawing the same picture.
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cdwindow/cdeqspectrum_pictures.h"
#include "cdwindow/cdspectrum.h"
#include "cdwindow/cdspectrum_logic.h"
#include "common/modbass.h"
#include "tests/support/fakewindowstate.h"
#include "tests/support/paths.h"

using namespace varelune;
using namespace varelune::cdwindow;

namespace {

constexpr int kTicks = 40;

void putLe(QByteArray &out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

// Music-like stereo: a falling chord that swells and fades, a beat of
// noise bursts and a little hiss; made here, the same on every machine.
QByteArray musicLikeWav() {
  const int frames = kTicks * 512;
  QByteArray pcm;
  std::uint32_t seed = 12345;
  for (int i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    const double swell = 0.5 - 0.5 * std::cos(2 * M_PI * t * 2.0);
    const double root = 330.0 * std::pow(0.5, t);
    double left = 0, right = 0;
    for (int n = 1; n <= 4; ++n) {
      left += std::sin(2 * M_PI * root * n * 1.25 * t) / n;
      right += std::sin(2 * M_PI * root * n * 1.5 * t + n) / n;
    }
    seed = seed * 1664525u + 1013904223u;
    const double noise = (double(seed >> 16) / 32768.0 - 1.0);
    const double burst = (i / 2048) % 4 == 0 ? 0.6 : 0.02;
    const auto sample = [&](double v) {
      return std::int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32000.0));
    };
    putLe(pcm, std::uint16_t(sample(0.35 * swell * left + burst * noise)), 2);
    putLe(pcm, std::uint16_t(sample(0.35 * swell * right + burst * noise * 0.7)), 2);
  }
  QByteArray wav("RIFF");
  putLe(wav, std::uint32_t(36 + pcm.size()), 4);
  wav += "WAVEfmt ";
  putLe(wav, 16, 4);
  putLe(wav, 1, 2);
  putLe(wav, 2, 2);
  putLe(wav, 44100, 4);
  putLe(wav, 44100 * 4, 4);
  putLe(wav, 4, 2);
  putLe(wav, 16, 2);
  wav += "data";
  putLe(wav, std::uint32_t(pcm.size()), 4);
  return wav + pcm;
}

// Every bar height and line point of the four styles after one tick.
std::vector<int> pictureOf(SpectrumState state) {
  std::vector<int> heights;
  for (int style = 1; style <= 4; ++style) {
    state.style = style;
    for (const BarCopy &copy : spectrumBarCopies(state)) heights.push_back(copy.height);
    for (const LinePoint &point : spectrumLinePoints(state)) heights.push_back(point.y);
  }
  return heights;
}

std::uint64_t fnv(std::uint64_t hash, int value) {
  for (int i = 0; i < 4; ++i)
    hash = (hash ^ ((std::uint32_t(value) >> (8 * i)) & 0xFF)) * 1099511628211ull;
  return hash;
}

// A decode stream of the music-like samples: each spectrum read takes the
// next 512 frames.
struct MusicStream {
  QTemporaryDir folder;
  HSTREAM stream = 0;
  MusicStream() {
    if (!loadBassLibraries(testing_support::buildDir()).ok()) return;
    const QString path = folder.filePath(QStringLiteral("music.wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(musicLikeWav()) < 0) return;
    file.close();
    stream =
        bass().BASS_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE);
  }
  ~MusicStream() {
    if (stream) bass().BASS_StreamFree(stream);
  }
};

TEST(SpectrumPicture, TheSameSamplesGiveTheSameBars) {
  MusicStream music;
  const HSTREAM stream = music.stream;
  ASSERT_NE(stream, 0u);
  SpectrumState state;
  std::uint64_t hash = 1469598103934665603ull;
  std::vector<int> last;
  for (int tick = 0; tick < kTicks; ++tick) {
    float buffer[kSpectrumBufferFloats] = {};
    ASSERT_EQ(bassSpectrumSource().readSpectrum(stream, buffer), 1024u) << tick;
    updateBars(state, buffer);
    last = pictureOf(state);
    for (int h : last) hash = fnv(hash, h);
  }
  // Style 1 of the last tick, and every style of every tick in one hash.
  const std::vector<int> style1(last.begin(), last.begin() + 31);
  std::string text;
  for (int h : style1) text += std::to_string(h) + " ";
  EXPECT_EQ(
      text,
      "2 2 2 10 16 19 16 22 28 29 37 33 34 37 36 38 42 41 39 43 46 43 49 48 45 49 46 50 50 51 50 ");
  EXPECT_EQ(hash, 14364036037899254715ull);
}

// What the screen shows of a widget: the window's own pixels as the platform
// holds them (for the offscreen platform, its backing store).
QImage onScreen(QWidget *widget) {
  QWindow *window = widget->window()->windowHandle();
  const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
  return window->screen()
      ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

std::uint64_t hashOf(std::uint64_t hash, const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) hash = fnv(hash, int(image.pixel(x, y)));
  return hash;
}

// The CD window's page with the spectrum over the real library, ticked by
// the test: the timer's own ticks are stopped.
struct SpectrumOnScreen {
  MusicStream music;
  QWidget page;
  FakeWindowState state;
  CdSpectrumPart part{&page, state, &bassSpectrumSource()};
  SpectrumOnScreen() {
    page.resize(442, 284);
    page.show();
    part.formLoad();
    state.stream = music.stream;
    part.streamStarted(music.stream, 0);
    part.TmeVisCode->stop();
  }
  // One tick, then what the screen shows once the window has painted.
  QImage tick() {
    part.TmeVisCode_Timer();
    QTest::qWait(30);
    return onScreen(part.Visbox);
  }
  void clickBox() { QTest::mouseClick(part.Visbox, Qt::LeftButton, {}, QPoint(10, 10)); }
};

// Every tick of the music in the four styles, with a clearing (pause) on
// the way: the screen shows at each tick exactly the picture that the whole
// drawing of that tick's bars makes, and the same pictures as before.
TEST(SpectrumOnTheScreen, EachTickShowsTheWholeDrawingOfItsBars) {
  SpectrumOnScreen s;
  ASSERT_NE(s.music.stream, 0u);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.page));
  const QImage bars = spectrumBarPicture();
  std::uint64_t hash = 1469598103934665603ull;
  for (int tick = 0; tick < kTicks; ++tick) {
    SCOPED_TRACE(testing::Message() << "tick " << tick);
    if (tick > 0 && tick % 10 == 0) s.clickBox();  // the next style
    if (tick == 15) s.part.displayCleared();
    const QImage shown = s.tick();
    QImage whole(s.part.Visbox->size(), QImage::Format_RGB32);
    drawSpectrum(whole, bars, s.part.spectrum(), s.part.Visbox->x(), s.part.Visbox->backColor(),
                 s.part.Visbox->foreColor());
    ASSERT_EQ(shown, whole) << "style " << s.part.vistype();
    hash = hashOf(hash, shown);
  }
  EXPECT_EQ(s.part.vistype(), 4);
  EXPECT_EQ(hash, 5591227655804379941ull);
}

}  // namespace
