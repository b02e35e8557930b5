#include "controls/programicon.h"

#include "controls/programicon_paint.h"
#include "controls/programicon_table.h"

namespace varelune::controls {

QPixmap programIcon(int size) {
  // The sizes the windows use come painted by the build: the first window
  // shows without painting them.
  for (int i = 0; i < kPaintedIconCount; ++i)
    if (kPaintedIcons[i].size == size)
      return QPixmap::fromImage(QImage(kPaintedIcons[i].pixels, size, size, size * 4,
                                       QImage::Format_ARGB32_Premultiplied));
  return QPixmap::fromImage(paintProgramIcon(size));
}

}  // namespace varelune::controls
