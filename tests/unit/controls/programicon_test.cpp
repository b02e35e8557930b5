#include "controls/programicon.h"

#include <QImage>

#include <gtest/gtest.h>

#include "controls/programicon_paint.h"

using varelune::controls::paintProgramIcon;
using varelune::controls::programIcon;

namespace {

// The icon the build painted is the icon painted now, at the sizes the
// windows use and at any other.
TEST(ProgramIcon, EverySizeIsThePaintedIcon) {
  for (int size : {16, 32, 50, 64, 20}) {
    SCOPED_TRACE(size);
    const QImage shown =
        programIcon(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage painted = paintProgramIcon(size);
    ASSERT_EQ(shown.size(), QSize(size, size));
    EXPECT_TRUE(shown == painted);
    // Not blank: the disc's centre is white.
    EXPECT_EQ(painted.pixelColor(size / 2, size / 2).alpha(), 255);
  }
}

}  // namespace
