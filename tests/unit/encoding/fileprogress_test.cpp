/*
 * Checks fileProgress, which turns a stream length and position into a whole-number bar value and
 * a percent label with one decimal that drops a zero decimal. Halves round to even in both, so
 * 12.5 gives 12 and 13.5 gives 14. The cases above 4 GiB show large lengths are handled without
 * overflow, such as 2.5 GiB of 3 GiB giving 83. A zero length makes the call return false.
 */
#include <gtest/gtest.h>

#include "encoding/fileprogress.h"

using namespace varelune::encoding;

namespace {

TEST(FileProgress, OneDecimalInTheLabelWholeNumbersOnTheBar) {
  struct Case {
    std::uint64_t length, position;
    int bar;
    const char *label;
  };
  const Case cases[] = {{1000, 452, 45, "45.2 %"},
                        {1000, 460, 46, "46 %"},
                        {1000, 1000, 100, "100 %"},
                        {1000, 125, 12, "12.5 %"},  // a half goes to the even neighbour
                        {1000, 135, 14, "13.5 %"},
                        // Streams over 2 and 4 GiB.
                        {3ull << 30, 5ull << 29, 83, "83.3 %"},
                        {5ull << 30, 5ull << 29, 50, "50 %"},
                        {3ull << 30, 3ull << 30, 100, "100 %"}};
  for (const Case &c : cases) {
    FileProgress progress;
    ASSERT_TRUE(fileProgress(c.length, c.position, progress));
    EXPECT_EQ(progress.bar, c.bar);
    EXPECT_EQ(progress.label, QString::fromUtf8(c.label));
  }
  // Only the false return is checked when the length is zero.
  FileProgress untouched;
  EXPECT_FALSE(fileProgress(0, 10, untouched));
}

}  // namespace
