#pragma once

#include <QString>

namespace varelune::app {

// Why Media cannot show its windows: Qt is left to a platform that needs a
// display server (no -platform argument, QT_QPA_PLATFORM unset or naming
// xcb or wayland) and neither DISPLAY nor WAYLAND_DISPLAY names one. Empty
// when a window can be tried. Read before the application is made, which
// would otherwise abort with Qt's own advice to reinstall.
QString missingDisplayMessage(int argc, char **argv);

}  // namespace varelune::app
