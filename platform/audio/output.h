#pragma once

#include "platform/audio/bass.h"

#include <chrono>
#include <functional>

struct pa_threaded_mainloop;
struct pa_context;

namespace varelune::audio::output {

// How long the sound server may take to answer a request.
constexpr auto kAnswerTimeout = std::chrono::seconds(5);

// Opens the output: device 0 is "no sound"; device 1 (or -1) the default
// PulseAudio sink, which needs a sound server that answers within
// kAnswerTimeout. Sets the error code on failure.
bool init(int device, DWORD freq);
// Pauses the output (nothing plays until the next start).
bool stop();
// Closes the output; false when it was not open.
bool close();
bool initialised();

// The connection of device 1; null for "no sound" or before init. Use
// under the main loop's lock (pa_threaded_mainloop_lock).
pa_threaded_mainloop *mainloop();
pa_context *context();
// With the main loop locked: waits until done() or the time-out, woken by
// every signal of the main loop. True when done.
bool waitUntil(pa_threaded_mainloop *loop, pa_context *context, const std::function<bool()> &done,
               std::chrono::milliseconds timeout);

}  // namespace varelune::audio::output
