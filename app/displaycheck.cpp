#include "app/displaycheck.h"

#include <QByteArray>
#include <QStringList>

namespace varelune::app {

namespace {

// The platforms that talk to a display server; others (offscreen, minimal,
// linuxfb, vnc...) need none.
bool needsDisplayServer(const QString &platforms) {
  if (platforms.isEmpty()) return true;
  for (const QString &name : platforms.split(u';', Qt::SkipEmptyParts)) {
    const QString base = name.section(u':', 0, 0).trimmed();
    if (!base.startsWith(QLatin1String("xcb")) && !base.startsWith(QLatin1String("wayland")))
      return false;
  }
  return true;
}

bool platformArgument(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (QByteArray(argv[i]) == "-platform" || QByteArray(argv[i]) == "--platform") return true;
  return false;
}

}  // namespace

QString missingDisplayMessage(int argc, char **argv) {
  if (platformArgument(argc, argv)) return {};
  if (!needsDisplayServer(qEnvironmentVariable("QT_QPA_PLATFORM"))) return {};
  if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return {};
  return QStringLiteral(
      "Media needs a graphical session to show its windows, and this one has none: neither "
      "DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set.\n"
      "Start it from a terminal of your desktop, or set DISPLAY to an X server (for example "
      "one started with Xvfb).\n");
}

}  // namespace varelune::app
