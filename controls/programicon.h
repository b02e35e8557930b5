#pragma once

#include <QPixmap>

namespace varelune::controls {

// The program's icon (window, tray, banner and list image), drawn rather
// than shipped: a disc with a note.
QPixmap programIcon(int size);

}  // namespace varelune::controls
