#pragma once

#include <QString>

namespace varelune::app {

// Why Media cannot show its windows, read before the application is made,
// which would otherwise abort with Qt's own advice to reinstall: Qt is left
// to a platform that needs a display server (-platform or QT_QPA_PLATFORM
// unset or naming xcb or wayland) and no server it may use answers: neither
// DISPLAY (or Qt's -display argument) nor WAYLAND_DISPLAY names one, or the
// one named cannot be reached. Empty when a window can be tried.
QString missingDisplayMessage(int argc, char **argv);

}  // namespace varelune::app
