// The output device: the default PulseAudio sink of the test services.

#include "platform/audio/bass.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Sets an environment variable for as long as the object lives, and on destruction puts back the
// earlier value or removes the variable if it had none.
class EnvironmentValue {
 public:
  EnvironmentValue(const char *name, const char *value) : name_(name) {
    // The old value is copied into a string before setenv, since the pointer getenv returned may
    // not stay valid once the variable changes.
    if (const char *old = std::getenv(name)) saved_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~EnvironmentValue() {
    if (had_)
      setenv(name_, saved_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Held as a pointer, not copied: the name passed in must outlive the object, as the string
  // literals used here do.
  const char *name_;
  std::string saved_;
  bool had_ = false;
};

TEST(OutputDevice, DefaultSinkOpensWithASoundServer) {
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "run with scripts/test-services.sh";
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  // A second Init on an already initialised device must fail and report BASS_ERROR_ALREADY.
  EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_ALREADY});
  EXPECT_TRUE(BASS_Stop());
  EXPECT_TRUE(BASS_Free());
  // With the device already freed, a second Free has nothing to release and returns false.
  EXPECT_FALSE(BASS_Free());
}

TEST(OutputDevice, NoSoundServerIsAFailure) {
  EnvironmentValue nowhere("PULSE_SERVER", "unix:/nonexistent/varelune/native");
  EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_DRIVER});
  EXPECT_FALSE(BASS_Free());
}

// A server socket that takes connections and never says a word.
class SilentServer {
 public:
  explicit SilentServer(const std::string &path) {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address was zeroed and at most its size minus one bytes are copied, so sun_path stays
    // terminated; a longer path is cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ok_ = listener_ >= 0 &&
          bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
          listen(listener_, 4) == 0;
    // The thread blocks in accept and holds the one connection it gets without ever writing to it.
    if (ok_) accepter_ = std::thread([this] { accepted_ = accept(listener_, nullptr, nullptr); });
  }
  ~SilentServer() {
    // shutdown wakes an accept still waiting for a client, so the join below can return when no
    // connection came.
    if (listener_ >= 0) shutdown(listener_, SHUT_RDWR);
    if (accepter_.joinable()) accepter_.join();
    // accepted_ is read only after the join, so the thread's write to it is seen here.
    if (accepted_ >= 0) close(accepted_);
    if (listener_ >= 0) close(listener_);
  }
  bool ok() const { return ok_; }

 private:
  int listener_ = -1;
  int accepted_ = -1;
  bool ok_ = false;
  std::thread accepter_;
};

TEST(OutputDevice, AServerThatNeverAnswersFailsWithinSeconds) {
  QTemporaryDir folder;
  const std::string socketPath = folder.path().toStdString() + "/native";
  SilentServer server(socketPath);
  ASSERT_TRUE(server.ok());
  // Declared after the server, so it is destroyed first and the variable is restored before the
  // socket goes away.
  EnvironmentValue silent("PULSE_SERVER", ("unix:" + socketPath).c_str());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_DRIVER});
  // The limit is 5 s; the bound is loose for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_FALSE(BASS_Free());
}

TEST(OutputDevice, NoSoundDeviceNeedsNoServerAndOtherDevicesDoNotExist) {
  EnvironmentValue nowhere("PULSE_SERVER", "unix:/nonexistent/varelune/native");
  EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_TRUE(BASS_Free());
  // Device 2 is expected not to exist and to fail with BASS_ERROR_DEVICE, even though device 0
  // needed no server.
  EXPECT_FALSE(BASS_Init(2, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_DEVICE});
  EXPECT_EQ(BASS_GetVersion(), 0x00010002u);
}

}  // namespace
