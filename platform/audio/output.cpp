/*
 * Keeps one process-wide output device behind a mutex: device 0 means no sound, device 1 a
 * PulseAudio connection on a threaded main loop. init builds that connection and blocks under the
 * loop lock until the context is ready, has failed or the time-out passes. close tears it down and
 * resets every field. Other code reaches the raw loop and context through mainloop() and
 * context().
 */
#include "platform/audio/output.h"

#include "platform/audio/lasterror.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <chrono>
#include <mutex>

namespace varelune::audio::output {

namespace {

struct Device {
  bool open = false;
  int number = 0;
  DWORD rate = 44100;
  pa_threaded_mainloop *mainloop = nullptr;
  pa_context *context = nullptr;
};

std::mutex deviceMutex;
Device device;

// Only wakes whoever waits in waitUntil; the waiter reads the context state itself.
void contextStateChanged(pa_context *, void *mainloop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(mainloop), 0);
}

void disconnect() {
  // The loop is stopped first so its thread runs no callback while the context is disconnected and
  // released. This also works on a half-built connection, since null parts are skipped.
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

  pa_threaded_mainloop_lock(device.mainloop);
  pa_context *context = device.context;
  // Ends on a terminal state as well as on ready: PA_CONTEXT_IS_GOOD is false once the context has
  // failed or terminated, so either outcome stops the wait.
  waitUntil(
      device.mainloop, context,
      [context] {
        const pa_context_state_t state = pa_context_get_state(context);
        return !PA_CONTEXT_IS_GOOD(state) || state == PA_CONTEXT_READY;
      },
      kAnswerTimeout);
  const bool ready = pa_context_get_state(context) == PA_CONTEXT_READY;
  pa_threaded_mainloop_unlock(device.mainloop);
  return ready;
}

struct Deadline {
  pa_threaded_mainloop *loop;
  bool passed = false;  // under the loop's lock
};

void deadlinePassed(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *data) {
  auto *deadline = static_cast<Deadline *>(data);
  deadline->passed = true;
  pa_threaded_mainloop_signal(deadline->loop, 0);
}

}  // namespace

// A server that accepts the connection and never answers leaves the wait
// without any signal: a timer on the loop wakes it at the deadline.
bool waitUntil(pa_threaded_mainloop *loop, pa_context *context, const std::function<bool()> &done,
               std::chrono::milliseconds timeout) {
  if (done()) return true;
  // Lives on this stack frame. The timer is freed before return, and the caller holds the loop
  // lock, so deadlinePassed cannot touch it afterwards.
  Deadline deadline{loop};
  // For example, a 5000 ms time-out puts the deadline 5,000,000 µs past the real-time clock's now.
  const pa_usec_t due =
      pa_rtclock_now() + static_cast<pa_usec_t>(timeout.count()) * PA_USEC_PER_MSEC;
  pa_time_event *timer = pa_context_rttime_new(context, due, deadlinePassed, &deadline);
  // Without a timer no deadline could end the wait, so it gives up at once.
  if (!timer) return false;
  bool reached = done();
  while (!reached && !deadline.passed) {
    pa_threaded_mainloop_wait(loop);
    reached = done();
  }
  pa_threaded_mainloop_get_api(loop)->time_free(timer);
  return reached;
}

pa_threaded_mainloop *mainloop() {
  return device.mainloop;
}

pa_context *context() {
  return device.context;
}

bool init(int number, DWORD freq) {
  std::lock_guard lock(deviceMutex);
  if (device.open) return fail(BASS_ERROR_ALREADY, false);
  // -1 picks the default sink, the same as 1. Device 0 opens without a connection, so mainloop()
  // and context() stay null.
  if (number == -1) number = 1;
  if (number != 0 && number != 1) return fail(BASS_ERROR_DEVICE, false);
  if (number == 1 && !connectToServer()) {
    disconnect();
    return fail(BASS_ERROR_DRIVER, false);
  }
  device.open = true;
  device.number = number;
  // A frequency of 0 falls back to 44100.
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

}  // namespace varelune::audio::output
