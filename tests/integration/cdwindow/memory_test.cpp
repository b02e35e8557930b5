// Memory that stays in use after the window is closed or a track is left:
// malloc's count of bytes in use over many openings and track starts, with
// the window shown and painting, as a user's is.
#include <QPushButton>

#include <gtest/gtest.h>

#include <malloc.h>

#include "tests/integration/cdwindow/cdwindow_fixture.h"

using namespace cdwindow_testing;

namespace {

double heapInUse() {
  return double(mallinfo2().uordblks);
}

// Bytes that each of `times` steps leaves in use, after `warmUp` steps that
// fill the caches a first use fills.
template <typename Step>
double growthPerStep(int warmUp, int times, Step step) {
  for (int i = 0; i < warmUp; ++i) step();
  const double before = heapInUse();
  for (int i = 0; i < times; ++i) step();
  return (heapInUse() - before) / times;
}

void pump(int ms) {
  waitUntil([] { return false; }, ms);
}

// The limits are generous: each opening left about 65 kB and each track
// about 12 kB behind, pictures that the process-wide pixmap cache kept.
TEST(CdWindowMemory, OpeningAndClosingTheWindowLeavesNothingBehind) {
  const double perOpening = growthPerStep(5, 40, [] {
    auto window = openWindow(discs().plainDrive);
    window->show();
    pump(30);
    window->CmdPlay->click();
    pump(30);
    window->CmdStop_Click();
  });
  EXPECT_LT(perOpening, 20000.0);
}

TEST(CdWindowMemory, StartingTracksLeavesNothingBehind) {
  auto window = openWindow(discs().plainDrive);
  window->show();
  const double perTrack = growthPerStep(5, 60, [&] {
    window->CmdPlay->click();
    pump(60);
    window->CmdStop->click();
  });
  window->CmdStop_Click();
  EXPECT_LT(perTrack, 2000.0);
}

}  // namespace
