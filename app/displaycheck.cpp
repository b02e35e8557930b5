#include "app/displaycheck.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace varelune::app {

namespace {

struct Arguments {
  QByteArray platform;  // -platform's value; empty without one
  QByteArray display;   // -display's value (the X server, for xcb)
};

// As Qt reads them: "-name value" or "--name value", never "-name=value",
// and a name without a value is left alone.
Arguments qtArguments(int argc, char **argv) {
  Arguments found;
  for (int i = 1; i + 1 < argc; ++i) {
    QByteArray name(argv[i]);
    if (name.startsWith("--")) name.remove(0, 1);
    if (name == "-platform")
      found.platform = argv[++i];
    else if (name == "-display")
      found.display = argv[++i];
  }
  return found;
}

// The display servers the platforms talk to; none when one of them needs
// none (offscreen, minimal, linuxfb, vnc...), which Qt is left to try.
struct Servers {
  bool x = false;
  bool wayland = false;
};

Servers serversOf(const QString &platforms) {
  if (platforms.isEmpty()) return {true, true};
  Servers servers;
  for (const QString &name : platforms.split(u';', Qt::SkipEmptyParts)) {
    const QString base = name.section(u':', 0, 0).trimmed();
    if (base.startsWith(QLatin1String("xcb")))
      servers.x = true;
    else if (base.startsWith(QLatin1String("wayland")))
      servers.wayland = true;
    else
      return {};
  }
  return servers;
}

// The argument takes precedence over the variable, as in Qt.
Servers serversFor(const Arguments &arguments) {
  return serversOf(arguments.platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM")
                                                : QString::fromLocal8Bit(arguments.platform));
}

// libxcb's connection, as Qt's xcb platform makes it (the address forms and
// the authorisation included), loaded here only for the question.
struct Xcb {
  using Connect = void *(*)(const char *, int *);
  using HasError = int (*)(void *);
  using Disconnect = void (*)(void *);
  // clang-format off
#define VARELUNE_XCB_FUNCTIONS(X)          \
  X(Connect, xcb_connect)                  \
  X(HasError, xcb_connection_has_error)    \
  X(Disconnect, xcb_disconnect)
  // clang-format on
#define VARELUNE_XCB_MEMBER(type, name) type name = nullptr;
  VARELUNE_XCB_FUNCTIONS(VARELUNE_XCB_MEMBER)
#undef VARELUNE_XCB_MEMBER
  void *library = nullptr;

  Xcb() {
    library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return;
#define VARELUNE_XCB_LOAD(type, name) name = reinterpret_cast<type>(dlsym(library, #name));
    VARELUNE_XCB_FUNCTIONS(VARELUNE_XCB_LOAD)
#undef VARELUNE_XCB_LOAD
  }
  ~Xcb() {
    if (library) dlclose(library);
  }
  Xcb(const Xcb &) = delete;
  Xcb &operator=(const Xcb &) = delete;
  bool loaded() const {
    return xcb_connect && xcb_connection_has_error && xcb_disconnect;
  }
};

enum class Reach { Answers, Silent, Unknown };

Reach xServerReach(const QByteArray &display) {
  const Xcb xcb;
  // Without libxcb Qt's xcb platform cannot load either: Qt says so itself.
  if (!xcb.loaded()) return Reach::Unknown;
  void *connection = xcb.xcb_connect(display.constData(), nullptr);
  const bool answers = connection && xcb.xcb_connection_has_error(connection) == 0;
  if (connection) xcb.xcb_disconnect(connection);
  return answers ? Reach::Answers : Reach::Silent;
}

// A Wayland compositor listens on a socket named by WAYLAND_DISPLAY, in
// XDG_RUNTIME_DIR unless the name is a path.
bool waylandAnswers(const QByteArray &name) {
  if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return true;  // handed over already
  QByteArray path = name;
  if (!name.startsWith('/')) {
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) return false;
    path = folder + '/' + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // cannot tell: Qt tries
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

const char kHeadline[] = "Media needs a graphical session to show its windows";
const char kAdvice[] =
    "Start it from a terminal of your desktop, or set DISPLAY to an X server (for example "
    "one started with Xvfb).\n";

QString noneNamed(const Servers &servers) {
  const char *missing =
      !servers.wayland ? ", and this one names none for X11 (xcb), the platform asked for: "
                         "DISPLAY is not set, nor is -display given (WAYLAND_DISPLAY serves "
                         "Wayland only).\n"
      : !servers.x     ? ", and this one names none for Wayland, the platform asked for: "
                         "WAYLAND_DISPLAY is not set (DISPLAY serves X11 only).\n"
                       : ", and this one has none: neither DISPLAY (X11) nor WAYLAND_DISPLAY "
                         "(Wayland) is set.\n";
  return QLatin1String(kHeadline) % QLatin1String(missing) % QLatin1String(kAdvice);
}

QString noneAnswers(const QStringList &silent) {
  return QLatin1String(kHeadline) %
         QLatin1String(
             ", and none of the servers named answers (DISPLAY or -display for "
             "X11, WAYLAND_DISPLAY for Wayland):\n") %
         silent.join(u'\n') % u'\n' % QLatin1String(kAdvice);
}

// The servers the arguments and the environment name for the platforms.
struct Named {
  Servers servers;
  QByteArray x, wayland;  // empty where none is named for a platform asked for
};

Named namedServers(const Arguments &arguments) {
  Named named{serversFor(arguments), {}, {}};
  if (named.servers.x)
    named.x = arguments.display.isEmpty() ? qgetenv("DISPLAY") : arguments.display;
  if (named.servers.wayland) named.wayland = qgetenv("WAYLAND_DISPLAY");
  return named;
}

// Whether a server named answers, asked only once Qt could not connect.
QString unreachableMessage(const Arguments &arguments) {
  const Named named = namedServers(arguments);
  if (named.x.isEmpty() && named.wayland.isEmpty()) return {};
  QStringList silent;
  if (!named.x.isEmpty()) {
    const Reach reach = xServerReach(named.x);
    if (reach != Reach::Silent) return {};
    silent << QLatin1String("  no X server answers at ") % QString::fromLocal8Bit(named.x);
  }
  if (!named.wayland.isEmpty()) {
    if (waylandAnswers(named.wayland)) return {};
    silent << QLatin1String("  no Wayland compositor answers at ") %
                  QString::fromLocal8Bit(named.wayland);
  }
  return noneAnswers(silent);
}

// What Qt logged while the application was being made, passed on later.
struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};

struct Watch {
  Arguments arguments;
  int exitCode = 0;
  QtMessageHandler previous = nullptr;
  QList<HeldMessage> held;
};
Watch *gWatch = nullptr;
// Qt may log from a thread of its own meanwhile.
std::mutex gWatchLock;

const char *orNull(const QByteArray &text) {
  return text.isNull() ? nullptr : text.constData();
}

void passOn(const Watch &watch) {
  for (const HeldMessage &message : watch.held) {
    const QMessageLogContext context(orNull(message.file), message.line, orNull(message.function),
                                     orNull(message.category));
    watch.previous(message.type, context, message.text);
  }
}

void holdOrTell(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  const std::lock_guard<std::mutex> hold(gWatchLock);
  if (!gWatch) return qt_message_output(type, context, text);
  Watch &watch = *gWatch;
  if (type != QtFatalMsg) {
    watch.held.append({type, QByteArray(context.file), QByteArray(context.function),
                       QByteArray(context.category), context.line, text});
    return;
  }
  // Qt's platform could not be made: the program ends here one way or the other.
  const QString unreachable = unreachableMessage(watch.arguments);
  if (!unreachable.isEmpty()) {
    std::fputs(unreachable.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    ::_exit(watch.exitCode);
  }
  passOn(watch);
  watch.previous(type, context, text);
}

}  // namespace

QString missingDisplayMessage(int argc, char **argv) {
  const Named named = namedServers(qtArguments(argc, argv));
  if (!named.servers.x && !named.servers.wayland) return {};
  return named.x.isEmpty() && named.wayland.isEmpty() ? noneNamed(named.servers) : QString();
}

DisplayStartWatch::DisplayStartWatch(int argc, char **argv, int exitCode) {
  // Read now: Qt takes its own arguments out of argv as it starts.
  gWatch = new Watch{qtArguments(argc, argv), exitCode, nullptr, {}};
  gWatch->previous = qInstallMessageHandler(holdOrTell);
}

DisplayStartWatch::~DisplayStartWatch() {
  started();
}

void DisplayStartWatch::started() {
  const std::lock_guard<std::mutex> hold(gWatchLock);
  if (!gWatch) return;
  qInstallMessageHandler(gWatch->previous);
  passOn(*gWatch);
  delete gWatch;
  gWatch = nullptr;
}

}  // namespace varelune::app
