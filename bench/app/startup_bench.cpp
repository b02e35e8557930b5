// Start-up of Media to its main window against a bare Qt window program, both
// as whole processes on a private X server: the time from starting the
// process to the X server mapping its first top-level window. Median of
// alternating pairs. The goal is at most 1.2 times the bare window; it is not
// met: about 1.6 to 1.85 at a load of 2 to 4 on 8 cores (1.2 to 1.25 against
// the same window showing a line in the program's face, itself about 1.3 to
// 1.4 times the bare window). The start opens no connection to the server but
// Qt's, fontconfig is read while the application is made, the bold face and
// the sweep of the last runs' folders wait for the window, and the icon comes
// painted by the build. What is left before the map is the window itself, on
// the main thread: the regular CJK face (about 11 ms of processor time),
// making its 55 controls (about 15 ms), and waiting for the session bus that
// Qt's accessibility bridge connects to when the first control gets its text
// (about 10 ms), where the bare window makes one widget and needs no text.
// The limits sit just above today's figures, so that they do not grow. A
// start of Media counts only when the window it mapped is its main window (a
// message box in its place fails the run).
//   app_startup_bench [pairs]
#include <xcb/xcb.h>

#include <poll.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "bench/support/pairs.h"
#include "bench/support/xserver.h"

namespace {

constexpr double kLimit = 2.1;
constexpr double kTextLimit = 1.5;
constexpr int kTimeoutMs = 60000;
const QByteArray kMainWindowTitle = "Varelune 2005 V1.2";

// Xvfb on the first free display, watched for its windows' mapping.
class PrivateDisplay {
 public:
  ~PrivateDisplay() {
    if (connection_) xcb_disconnect(connection_);
  }

  bool start() {
    name_ = server_.start();
    if (name_.isEmpty()) return false;
    connection_ = xcb_connect(name_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection_)) return false;
    // Every window mapped at the top level reaches us as a MapNotify.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    return true;
  }

  QString name() const { return name_; }

  // Seconds from starting the program to the mapping of its first window
  // that is not a pop-up; < 0 when none came, the program ended first or,
  // with a title asked for, the window has another.
  double timeToWindow(const QString &program, const QProcessEnvironment &environment,
                      const QStringList &arguments = {}, const QByteArray &title = {}) {
    while (xcb_generic_event_t *stale = xcb_poll_for_event(connection_)) std::free(stale);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted(kTimeoutMs)) return -1;
    double seconds = -1;
    xcb_window_t window = XCB_NONE;
    pollfd watch{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (seconds < 0 && timer.elapsed() < kTimeoutMs && process.state() == QProcess::Running) {
      while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
        const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event);
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !mapped->override_redirect &&
            seconds < 0) {
          seconds = double(timer.nsecsElapsed()) / 1e9;
          window = mapped->window;
        }
        std::free(event);
      }
      if (seconds < 0) poll(&watch, 1, 20);
      if (xcb_connection_has_error(connection_)) break;
    }
    // Asked while the program still lives: its window goes with it.
    const QByteArray shown = seconds >= 0 && !title.isEmpty() ? windowName(window) : title;
    process.kill();
    process.waitForFinished();
    if (shown != title) {
      std::printf("%s showed \"%s\", not its main window\n", qPrintable(program),
                  shown.constData());
      return -1;
    }
    return seconds;
  }

 private:
  // The window's WM_NAME (Qt sets it before mapping).
  QByteArray windowName(xcb_window_t window) {
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (!reply) return {};
    const QByteArray name(static_cast<const char *>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
  }

  bench::PrivateXServer server_;
  QString name_;
  xcb_connection_t *connection_ = nullptr;
};

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int pairs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 11;
  const QString benchFolder = QCoreApplication::applicationDirPath();
  const QString media = QDir(benchFolder + QStringLiteral("/..")).filePath(QStringLiteral("Media"));
  PrivateDisplay display;
  if (!display.start()) {
    std::fprintf(stderr, "cannot start Xvfb\n");
    return 2;
  }
  // A home of its own: nothing the user keeps is read or written. The
  // runtime folder is in memory, as a desktop session's /run/user is (the
  // single-instance lock is synced to it).
  QTemporaryDir home;
  QTemporaryDir runtime(QStringLiteral("/dev/shm/varelune-bench-XXXXXX"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display.name());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  if (runtime.isValid()) environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  // A first start of each fills the file caches; it is not counted.
  if (display.timeToWindow(media, environment, {}, kMainWindowTitle) < 0 ||
      display.timeToWindow(benchFolder + QStringLiteral("/bench_bare_window"), environment,
                           {QStringLiteral("--text")}) < 0) {
    std::fprintf(stderr, "a program showed no window\n");
    return 2;
  }
  const QString bare = benchFolder + QStringLiteral("/bench_bare_window");
  const bench::PairedRatio result = bench::comparePairs(
      pairs, [&] { return display.timeToWindow(media, environment, {}, kMainWindowTitle); },
      [&] { return display.timeToWindow(bare, environment); });
  const bool within =
      bench::reportPairs("Media to its main window against a bare Qt window", result, kLimit);
  // The same window with a line of text in the program's face, so that
  // both load the fonts.
  const bench::PairedRatio text = bench::comparePairs(
      pairs, [&] { return display.timeToWindow(media, environment, {}, kMainWindowTitle); },
      [&] { return display.timeToWindow(bare, environment, {QStringLiteral("--text")}); });
  const bool withinText =
      bench::reportPairs("Media against a bare Qt window showing text", text, kTextLimit);
  return within && withinText ? 0 : 1;
}
