// Media's start on a real X server, to its main window: Qt's own connection
// is the only one it opens to the server on the way, and nothing in the
// user's data folder can hold the window back (a FIFO in place of the file
// of the last runs' folders).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/integration/app/virtualscreen.h"
#include "tests/support/paths.h"

namespace {

const QByteArray kMainWindowTitle = "\"Varelune 2005 V1.2\"";

// An X server's listening socket in the abstract namespace, where libxcb
// looks first: "@/tmp/.X11-unix/X<number>".
sockaddr_un displayAddress(int number, socklen_t &length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

// A display of its own that passes every connection on to a real screen and
// counts them.
class CountingDisplay {
 public:
  explicit CountingDisplay(int screen) : screen_(screen) {
    for (int number = 4100; number < 4200 && name_.isEmpty(); ++number) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      socklen_t length = 0;
      const sockaddr_un address = displayAddress(number, length);
      if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0 &&
          ::listen(fd, 8) == 0) {
        listener_ = fd;
        name_ = u':' + QString::number(number);
      } else {
        ::close(fd);
      }
    }
    if (listener_ >= 0 && ::pipe2(stop_, O_CLOEXEC) == 0) thread_ = std::thread([this] { run(); });
  }
  ~CountingDisplay() {
    if (thread_.joinable()) {
      const char byte = 's';
      if (::write(stop_[1], &byte, 1) == 1) thread_.join();
    }
    for (int fd : {listener_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
  }
  CountingDisplay(const CountingDisplay &) = delete;
  CountingDisplay &operator=(const CountingDisplay &) = delete;

  QString name() const { return name_; }  // empty when none could be had
  int connections() const { return connections_.load(); }

 private:
  void run() {
    std::vector<int> ends;  // pairs: client, server
    std::vector<char> buffer(1 << 16);
    for (;;) {
      std::vector<pollfd> watched{{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (int fd : ends) watched.push_back({fd, POLLIN, 0});
      if (::poll(watched.data(), watched.size(), -1) < 0) continue;
      if (watched[0].revents) break;
      if (watched[1].revents & POLLIN) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
          ++connections_;
          const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
          socklen_t length = 0;
          const sockaddr_un address = displayAddress(screen_, length);
          if (::connect(server, reinterpret_cast<const sockaddr *>(&address), length) == 0) {
            ends.push_back(client);
            ends.push_back(server);
          } else {
            ::close(client);
            ::close(server);
          }
        }
      }
      std::vector<std::size_t> closed;
      for (std::size_t i = 2; i < watched.size(); ++i) {
        if (!watched[i].revents) continue;
        const std::size_t at = i - 2, peer = at ^ 1;
        const ssize_t got = ::read(ends[at], buffer.data(), buffer.size());
        if (got <= 0 || ::write(ends[peer], buffer.data(), static_cast<std::size_t>(got)) != got)
          closed.push_back(at & ~std::size_t(1));
      }
      for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        if (*it + 1 >= ends.size() || ends[*it] < 0) continue;
        ::close(ends[*it]);
        ::close(ends[*it + 1]);
        ends[*it] = ends[*it + 1] = -1;
      }
      std::vector<int> open;
      for (int fd : ends)
        if (fd >= 0) open.push_back(fd);
      ends.swap(open);
    }
    for (int fd : ends) ::close(fd);
  }

  int screen_;
  QString name_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// True once the screen shows a window of that title (quoted).
bool showsWindow(const QString &screen, const QByteArray &title) {
  const testing_support::ProcessOutput tree = testing_support::run(
      QStringLiteral("xwininfo"),
      {QStringLiteral("-display"), screen, QStringLiteral("-root"), QStringLiteral("-tree")});
  return tree.out.contains(title);
}

class MediaStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(screen.name().isEmpty()) << "Xvfb did not start";
    environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DISPLAY"})
      environment.remove(QLatin1String(name));
    // Its own runtime and data folders: no other instance, no user's files.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
  }

  // Whether Media showed its main window on `display` (the screen or a
  // display passed on to it) within the time; it is ended then.
  bool showsItsWindow(const QString &display) {
    environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(testing_support::buildDir() + QStringLiteral("/Media"), {});
    if (!program.waitForStarted(30000)) return false;
    bool shown = false;
    QElapsedTimer waited;
    waited.start();
    while (!shown && program.state() == QProcess::Running && waited.elapsed() < 120000) {
      program.waitForFinished(200);
      shown = showsWindow(screen.name(), kMainWindowTitle);
    }
    program.kill();
    program.waitForFinished(30000);
    return shown;
  }

  testing_support::VirtualScreen screen;
  QTemporaryDir runtime, data;
  QProcessEnvironment environment;
};

// No check of its own ahead of Qt's: one connection, and the window.
TEST_F(MediaStart, OpensOneConnectionToTheXServer) {
  CountingDisplay display(screen.name().mid(1).toInt());
  ASSERT_FALSE(display.name().isEmpty()) << "no free display number";
  EXPECT_TRUE(showsItsWindow(display.name()));
  EXPECT_EQ(display.connections(), 1);
}

TEST_F(MediaStart, AFifoInPlaceOfTheLastRunsFileDoesNotHoldTheWindow) {
  const QString folder = data.filePath(QStringLiteral("varelune"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QByteArray file = QFile::encodeName(folder + QStringLiteral("/last-run-folders"));
  ASSERT_EQ(::mkfifo(file.constData(), 0600), 0);
  EXPECT_TRUE(showsItsWindow(screen.name()));
  struct stat info {};
  ASSERT_EQ(::lstat(file.constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the start replaced what it could not read";
}

}  // namespace
