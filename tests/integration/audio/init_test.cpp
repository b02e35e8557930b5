// The output device: the default PulseAudio sink of the test services.

#include "platform/audio/bass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class EnvironmentValue {
 public:
  EnvironmentValue(const char *name, const char *value) : name_(name) {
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
  const char *name_;
  std::string saved_;
  bool had_ = false;
};

TEST(OutputDevice, DefaultSinkOpensWithASoundServer) {
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "run with scripts/test-services.sh";
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_ALREADY});
  EXPECT_TRUE(BASS_Stop());
  EXPECT_TRUE(BASS_Free());
  EXPECT_FALSE(BASS_Free());
}

TEST(OutputDevice, NoSoundServerIsAFailure) {
  EnvironmentValue nowhere("PULSE_SERVER", "unix:/nonexistent/varelune/native");
  EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_DRIVER});
  EXPECT_FALSE(BASS_Free());
}

TEST(OutputDevice, NoSoundDeviceNeedsNoServerAndOtherDevicesDoNotExist) {
  EnvironmentValue nowhere("PULSE_SERVER", "unix:/nonexistent/varelune/native");
  EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_TRUE(BASS_Free());
  EXPECT_FALSE(BASS_Init(2, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_DEVICE});
  EXPECT_EQ(BASS_GetVersion(), 0x00010002u);
}

}  // namespace
