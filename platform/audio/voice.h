#pragma once

#include "platform/audio/bass.h"
#include "platform/audio/fx.h"

#include <pulse/operation.h>
#include <pulse/sample.h>
#include <pulse/stream.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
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

  // What is written but not yet heard is worked again when the volume, the
  // pan or an effect changes, so that the change is heard within the sink's
  // latency instead of behind the whole buffer: the last second as the
  // source gave it, and where each read began with the effects' states there.
  std::vector<std::uint8_t> unprocessed;
  struct Mark {
    QWORD at = 0;  // bytes written before it
    std::vector<ParamEq::State> effects;
  };
  std::deque<Mark> marks;
  std::atomic<bool> retune{false};  // a change is waiting to be worked in
};

}  // namespace varelune::audio
