#pragma once

#include <QImage>

namespace varelune::controls {

// The program's icon painted at a size: a disc with a note. Widget-free, so
// that the build paints the sizes the windows use ahead (programicon_table).
QImage paintProgramIcon(int size);

}  // namespace varelune::controls
