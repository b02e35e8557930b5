#pragma once

#include <QByteArray>
#include <QString>

namespace varelune::app {

// Why Media cannot show its windows, told in plain words where Qt would
// otherwise abort with its own advice to reinstall. Qt is left to a
// platform that needs a display server (-platform or QT_QPA_PLATFORM unset
// or naming xcb or wayland), and no server it may use answers: neither
// DISPLAY (or Qt's -display argument) nor WAYLAND_DISPLAY names one, or the
// one named cannot be reached.

// Before the application is made, from the names alone (no connection is
// made): the message when no server is named; empty when a window can be
// tried.
QString missingDisplayMessage(int argc, char **argv);

// For the making of the application: Qt's own connection is the check. A
// failure that ends Qt there is told as missingDisplayMessage tells it,
// with `exitCode`, where the server named does not answer; any other is
// left to Qt. Messages Qt logs meanwhile are held, and passed on once the
// application is made (or before Qt's own failure). One at a time.
class DisplayStartWatch {
 public:
  DisplayStartWatch(int argc, char **argv, int exitCode);
  ~DisplayStartWatch();
  DisplayStartWatch(const DisplayStartWatch &) = delete;
  DisplayStartWatch &operator=(const DisplayStartWatch &) = delete;
  // The application is made: what was held is passed on.
  void started();
};

}  // namespace varelune::app
