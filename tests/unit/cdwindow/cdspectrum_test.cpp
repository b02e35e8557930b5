#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "cdwindow/cdeqspectrum_pictures.h"
#include "cdwindow/cdspectrum.h"
#include "tests/support/fakewindowstate.h"

using namespace varelune::cdwindow;

namespace {

// Hands out the magnitudes it holds, or a failure result.
class FakeSource : public SpectrumSource {
 public:
  std::vector<float> magnitudes = std::vector<float>(256, 0.0f);
  std::uint32_t result = 2048;
  std::vector<std::uint32_t> streams;
  std::uint32_t readSpectrum(std::uint32_t stream, float *buffer) override {
    streams.push_back(stream);
    if (static_cast<std::int32_t>(result) > 0)
      std::copy(magnitudes.begin(), magnitudes.end(), buffer);
    return result;
  }
};

const QColor kBack(0xFE, 0xFA, 0xFA);  // &HFAFAFE
const QColor kLine(0xFF, 0, 0);        // &HFF

QImage box() {
  return QImage(126, 54, QImage::Format_RGB32);
}

SpectrumState even(int style, float height) {
  SpectrumState state;
  state.style = style;
  state.bars.fill(height);
  return state;
}

bool coloured(const QImage &image, int x, int y) {
  return image.pixelColor(x, y) != kBack;
}

struct BarStyleCase {
  int style;
  int bars, step, drawnWidth;
};

TEST(CdSpectrumDrawing, BarStylesDrawnAndProbed) {
  // Eight heights of 1 give bars of 8 pixels: y 44 to 51 above the base line.
  const BarStyleCase cases[] = {
      {1, 31, 4, 3},  // 5-pixel copies from column 2 of a 5-pixel strip: 3 columns there
      {2, 62, 2, 1},
      {3, 124, 1, 1},
  };
  const QImage picture = spectrumBarPicture();
  for (const BarStyleCase &c : cases) {
    QImage image = box();
    drawSpectrum(image, picture, even(c.style, 1), 274, kBack, kLine);
    for (int n = 0; n < c.bars; ++n) {
      const int x = 1 + n * c.step;
      for (int dx = 0; dx < c.drawnWidth; ++dx) {
        EXPECT_TRUE(coloured(image, x + dx, 51)) << "style " << c.style << " bar " << n;
        EXPECT_TRUE(coloured(image, x + dx, 44)) << "style " << c.style << " bar " << n;
        EXPECT_FALSE(coloured(image, x + dx, 43)) << "style " << c.style << " bar " << n;
        EXPECT_FALSE(coloured(image, x + dx, 52)) << "style " << c.style << " bar " << n;
      }
      if (c.step > c.drawnWidth) {
        EXPECT_FALSE(coloured(image, x + c.drawnWidth, 48)) << "style " << c.style;
      }
    }
    EXPECT_FALSE(coloured(image, 0, 48)) << "style " << c.style;
    const int end = 1 + (c.bars - 1) * c.step + c.drawnWidth;
    for (int x = end; x < image.width(); ++x) EXPECT_FALSE(coloured(image, x, 48)) << x;
    // The copy is the picture's own pixels: the bar's top row is the strip's row 1.
    const int column = c.style == 1 ? 2 : (c.style == 2 ? 0 : 1);
    EXPECT_EQ(image.pixelColor(1, 44), picture.pixelColor(column, 1)) << "style " << c.style;
    EXPECT_EQ(image.pixelColor(1, 51), picture.pixelColor(column, 8)) << "style " << c.style;
  }
}

TEST(CdSpectrumDrawing, TallestBarsAreCutAtTheTop) {
  QImage image = box();
  drawSpectrum(image, spectrumBarPicture(), even(1, 39), 274, kBack, kLine);
  // 54 pixels from y -2: the box shows rows 0 to 51
  EXPECT_TRUE(coloured(image, 1, 0));
  EXPECT_TRUE(coloured(image, 1, 51));
  EXPECT_FALSE(coloured(image, 1, 52));
}

TEST(CdSpectrumDrawing, LineStyleRisesFromBelowAtTheLeft) {
  SpectrumState state = even(4, 0);
  state.bars[60] = 20;  // k = 61: the point (61, 32)
  QImage image = box();
  drawSpectrum(image, spectrumBarPicture(), state, 274, kBack, kLine);
  EXPECT_EQ(image.pixelColor(61, 32), kLine);
  EXPECT_EQ(image.pixelColor(30, 52), kLine);  // the base line between points
  EXPECT_EQ(image.pixelColor(30, 51), kBack);
  // The first segment, from (0, 274), comes up through the bottom edge.
  EXPECT_TRUE(image.pixelColor(0, 53) == kLine || image.pixelColor(1, 53) == kLine);
  EXPECT_EQ(image.pixelColor(124, 52), kBack);  // the last point is at x 123
}

TEST(CdSpectrumDrawing, OtherStyleOnlyClears) {
  QImage image = box();
  image.fill(Qt::black);
  drawSpectrum(image, spectrumBarPicture(), even(7, 39), 274, kBack, kLine);
  for (int x = 0; x < image.width(); x += 5)
    for (int y = 0; y < image.height(); y += 5) ASSERT_EQ(image.pixelColor(x, y), kBack);
}

struct Display {
  QWidget page;
  FakeWindowState state;
  FakeSource source;
  CdSpectrumPart part{&page, state, &source};
  Display() {
    page.resize(442, 284);
    page.show();
    part.formLoad();
  }
};

TEST(CdSpectrumPart, ControlsAndDesignedPlace) {
  Display d;
  EXPECT_EQ(d.page.findChild<QWidget *>(QStringLiteral("Visbox")), d.part.Visbox);
  EXPECT_EQ(d.page.findChild<QLabel *>(QStringLiteral("VisBar")), d.part.VisBar);
  EXPECT_EQ(d.page.findChild<QTimer *>(QStringLiteral("TmeVisCode")), d.part.TmeVisCode);
  EXPECT_EQ(d.part.Visbox->geometry(), QRect(274, 188, 126, 54));
  EXPECT_FALSE(d.part.VisBar->isVisible());
  EXPECT_EQ(d.part.VisBar->pixmap().size(), QSize(5, 120));
  EXPECT_FALSE(d.part.TmeVisCode->isActive());
  EXPECT_EQ(d.part.vistype(), 1);
}

TEST(CdSpectrumPart, TimerReadsThePlayingStreamAndDraws) {
  Display d;
  d.part.TmeVisCode_Timer();  // no stream: nothing read, nothing drawn
  EXPECT_TRUE(d.source.streams.empty());
  EXPECT_EQ(d.part.drawCount(), 0);

  d.state.stream = 42;
  d.part.streamStarted(42, 0);
  EXPECT_TRUE(d.part.TmeVisCode->isActive());
  EXPECT_EQ(d.part.TmeVisCode->interval(), 15);
  d.source.magnitudes[3] = 0.5f;
  d.part.TmeVisCode_Timer();
  EXPECT_EQ(d.source.streams, std::vector<std::uint32_t>{42});
  EXPECT_EQ(d.part.drawCount(), 1);
  EXPECT_FLOAT_EQ(d.part.spectrum().bars[2], 35);  // 0.5 * (1 + 3 / 4) * 40
  EXPECT_FLOAT_EQ(d.part.spectrum().fft[2], 0.5f);
  EXPECT_TRUE(coloured(d.part.Visbox->image(), 1, 50));

  // A failed read (stopped, ended) leaves the box as it is.
  d.source.result = 0xFFFFFFFF;
  d.part.TmeVisCode_Timer();
  d.source.result = 0;
  d.part.TmeVisCode_Timer();
  EXPECT_EQ(d.part.drawCount(), 1);
  EXPECT_FLOAT_EQ(d.part.spectrum().bars[2], 35);
}

TEST(CdSpectrumPart, RunsOnTheEventLoop) {
  Display d;
  d.state.stream = 5;
  d.source.magnitudes[10] = 0.5f;
  d.part.streamStarted(5, 0);
  // Generous: the machine may be loaded; a few ticks are enough.
  QDeadlineTimer limit(60000);
  while (d.part.drawCount() < 3 && !limit.hasExpired()) QTest::qWait(10);
  EXPECT_GE(d.part.drawCount(), 3);
}

TEST(CdSpectrumPart, MinimisedWindowIsNotRedrawn) {
  Display d;
  d.state.stream = 5;
  d.page.setWindowState(Qt::WindowMinimized);
  if (!d.page.isMinimized()) GTEST_SKIP() << "this platform keeps no minimised state";
  d.part.TmeVisCode_Timer();
  EXPECT_EQ(d.part.drawCount(), 0);
}

// The box inside a window of its own, as on the CD window's track page.
struct PagedDisplay {
  QWidget window;
  QWidget *page = new QWidget(&window);
  FakeWindowState state;
  FakeSource source;
  CdSpectrumPart part{page, state, &source};
  PagedDisplay() {
    window.resize(442, 284);
    page->resize(442, 284);
    window.show();
    part.formLoad();
    state.stream = 5;
    source.magnitudes[10] = 0.5f;
  }
};

TEST(CdSpectrumPart, AHiddenBoxReadsAndDrawsNothingUntilShownAgain) {
  struct Case {
    const char *name;
    void (*hide)(PagedDisplay &);
    void (*show)(PagedDisplay &);
  };
  const Case cases[] = {
      {"another page shown", [](PagedDisplay &d) { d.page->hide(); },
       [](PagedDisplay &d) { d.page->show(); }},
      {"window hidden", [](PagedDisplay &d) { d.window.hide(); },
       [](PagedDisplay &d) { d.window.show(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PagedDisplay d;
    c.hide(d);
    d.part.TmeVisCode_Timer();
    EXPECT_TRUE(d.source.streams.empty());
    EXPECT_EQ(d.part.drawCount(), 0);
    c.show(d);
    d.part.TmeVisCode_Timer();
    EXPECT_EQ(d.source.streams.size(), 1u);
    EXPECT_EQ(d.part.drawCount(), 1);
  }
}

// Records the rectangles painted, on the box and on the page around it.
class PaintLog : public QObject {
 public:
  std::vector<QRect> box, page;
  QWidget *boxWidget;
  PaintLog(QWidget *pageWidget, QWidget *boxWidget_) : boxWidget(boxWidget_) {
    pageWidget->installEventFilter(this);
    boxWidget->installEventFilter(this);
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      (watched == boxWidget ? box : page).push_back(static_cast<QPaintEvent *>(event)->rect());
    return false;
  }
  void clear() { box.clear(), page.clear(); }
};

// Each tick paints only the bars that moved, within the box, and nothing
// when no bar moved.
TEST(CdSpectrumPart, ATickPaintsOnlyWhatChanged) {
  Display d;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.page));
  d.state.stream = 5;
  d.part.streamStarted(5, 0);
  d.part.TmeVisCode->stop();
  PaintLog log(&d.page, d.part.Visbox);
  auto tick = [&] {
    log.clear();
    d.part.TmeVisCode_Timer();
    QTest::qWait(30);
  };
  tick();  // silence: the first drawing is the whole box
  EXPECT_EQ(log.box, std::vector<QRect>{d.part.Visbox->rect()});
  tick();  // the same bars again
  EXPECT_TRUE(log.box.empty());
  // Bin 1 lifts the first height (0.5 * 1.25 * 40 = 25): the first bar of
  // style 1, 25^0.52 rounded to 5 pixels, 3 pixels wide at x 1.
  d.source.magnitudes[1] = 0.5f;
  tick();
  EXPECT_EQ(log.box, std::vector<QRect>{QRect(1, 47, 3, 5)});
  // Falling by one a tick, it stays 5 pixels down to 18 (18^0.52 < 4.5):
  // ticks that paint nothing, then that bar alone from its old top down.
  d.source.magnitudes[1] = 0;
  int quiet = 0;
  for (tick(); log.box.empty() && quiet < 20; tick()) ++quiet;
  EXPECT_EQ(quiet, 6);
  EXPECT_EQ(log.box, std::vector<QRect>{QRect(1, 47, 3, 5)});
  EXPECT_EQ(d.part.Visbox->image().pixelColor(1, 47), kBack);
  EXPECT_NE(d.part.Visbox->image().pixelColor(1, 48), kBack);
  EXPECT_TRUE(log.page.empty());
}

TEST(CdSpectrumPart, ClickStepsThroughTheFourStyles) {
  Display d;
  auto click = [&d] {
    const QPointF pos(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, pos, d.part.Visbox->mapToGlobal(pos),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, d.part.Visbox->mapToGlobal(pos),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(d.part.Visbox, &press);
    QApplication::sendEvent(d.part.Visbox, &release);
  };
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    click();
    seen.push_back(d.part.vistype());
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 1}));
}

TEST(CdSpectrumPart, StopClearsAndSwitchesOff) {
  Display d;
  d.state.stream = 5;
  d.source.magnitudes[1] = 0.5f;
  d.part.streamStarted(5, 0);
  d.part.TmeVisCode_Timer();
  ASSERT_TRUE(coloured(d.part.Visbox->image(), 1, 50));
  d.part.displayCleared();  // pause, next, previous
  EXPECT_FALSE(coloured(d.part.Visbox->image(), 1, 50));
  EXPECT_TRUE(d.part.TmeVisCode->isActive());
  d.part.TmeVisCode_Timer();
  d.part.playbackStopped();
  EXPECT_FALSE(d.part.TmeVisCode->isActive());
  EXPECT_FALSE(coloured(d.part.Visbox->image(), 1, 50));
  // The heights are kept between tracks.
  EXPECT_GT(d.part.spectrum().bars[0], 0);
  d.part.streamStarted(5, 0);
  d.part.inputsLocked(true);  // a rip starts
  EXPECT_FALSE(d.part.TmeVisCode->isActive());
}

}  // namespace
