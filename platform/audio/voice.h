#pragma once

#include "platform/audio/bass.h"

#include <pulse/operation.h>
#include <pulse/sample.h>
#include <pulse/stream.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace varelune::audio {

// The output of one stream: a PulseAudio stream from the position base on.
struct Voice {
  pa_stream *pa = nullptr;
  pa_sample_spec spec{};
  QWORD base = 0;     // the stream's position at the first byte written
  QWORD written = 0;  // bytes written to the server
  bool paused = false;
  // What the server asked for last (its write callback), not yet taken.
  std::atomic<std::size_t> asked{0};
  bool sourceDone = false;
  bool failed = false;  // the source could not be read
  pa_operation *drain = nullptr;
  bool drained = false;  // under the main loop's lock
  std::chrono::steady_clock::time_point drainedAt;
  std::chrono::microseconds drainedLatency{};  // still to play when it drained
  // The last second written, after the effects, for the spectrum.
  std::vector<std::uint8_t> history;
};

}  // namespace varelune::audio
