#pragma once

namespace varelune::controls {

// The program's icon at the sizes the windows use, painted by the build
// (programicon_painter) as paintProgramIcon paints it: premultiplied ARGB,
// 32 bits a pixel in the machine's order, rows without padding.
struct PaintedIcon {
  int size;
  const unsigned char *pixels;
};
extern const PaintedIcon kPaintedIcons[];
extern const int kPaintedIconCount;

}  // namespace varelune::controls
