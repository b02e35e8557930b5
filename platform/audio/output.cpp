#include "platform/audio/output.h"

#include "platform/audio/lasterror.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <mutex>

namespace varelune::audio::output {

namespace {

// How long a sound server may take to answer the connection.
constexpr auto kConnectTimeout = std::chrono::seconds(5);

struct Device {
  bool open = false;
  int number = 0;
  DWORD rate = 44100;
  pa_threaded_mainloop *mainloop = nullptr;
  pa_context *context = nullptr;
};

std::mutex deviceMutex;
Device device;

void contextStateChanged(pa_context *, void *mainloop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(mainloop), 0);
}

void disconnect() {
  if (device.mainloop) pa_threaded_mainloop_stop(device.mainloop);
  if (device.context) {
    pa_context_disconnect(device.context);
    pa_context_unref(device.context);
    device.context = nullptr;
  }
  if (device.mainloop) {
    pa_threaded_mainloop_free(device.mainloop);
    device.mainloop = nullptr;
  }
}

// Connects to the default server (never spawning one) and waits until it
// answers or fails.
bool connectToServer() {
  device.mainloop = pa_threaded_mainloop_new();
  if (!device.mainloop) return false;
  pa_mainloop_api *api = pa_threaded_mainloop_get_api(device.mainloop);
  device.context = pa_context_new(api, "Varelune");
  if (!device.context) return false;
  pa_context_set_state_callback(device.context, contextStateChanged, device.mainloop);
  if (pa_context_connect(device.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return false;
  if (pa_threaded_mainloop_start(device.mainloop) < 0) return false;

  const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
  pa_threaded_mainloop_lock(device.mainloop);
  pa_context_state_t state = pa_context_get_state(device.context);
  while (PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY &&
         std::chrono::steady_clock::now() < deadline) {
    pa_threaded_mainloop_wait(device.mainloop);
    state = pa_context_get_state(device.context);
  }
  pa_threaded_mainloop_unlock(device.mainloop);
  return state == PA_CONTEXT_READY;
}

}  // namespace

bool init(int number, DWORD freq) {
  std::lock_guard lock(deviceMutex);
  if (device.open) return fail(BASS_ERROR_ALREADY, false);
  if (number == -1) number = 1;
  if (number != 0 && number != 1) return fail(BASS_ERROR_DEVICE, false);
  if (number == 1 && !connectToServer()) {
    disconnect();
    return fail(BASS_ERROR_DRIVER, false);
  }
  device.open = true;
  device.number = number;
  device.rate = freq ? freq : 44100;
  return succeed(true);
}

bool stop() {
  std::lock_guard lock(deviceMutex);
  if (!device.open) return fail(BASS_ERROR_INIT, false);
  return succeed(true);
}

bool close() {
  std::lock_guard lock(deviceMutex);
  if (!device.open) return fail(BASS_ERROR_INIT, false);
  disconnect();
  device = Device{};
  return succeed(true);
}

bool initialised() {
  std::lock_guard lock(deviceMutex);
  return device.open;
}

DWORD outputRate() {
  std::lock_guard lock(deviceMutex);
  return device.rate;
}

}  // namespace varelune::audio::output
