#pragma once

extern "C" {
#include <libavutil/log.h>
}

#include <cstdlib>

namespace varelune::audio {

// A windowed program has nobody reading FFmpeg's remarks: they are silenced
// unless VARELUNE_AUDIO_LOG is set.
inline void quietLibraryLog() {
  static const bool once = [] {
    if (!std::getenv("VARELUNE_AUDIO_LOG")) av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)once;
}

}  // namespace varelune::audio
