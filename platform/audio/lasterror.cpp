/*
 * Keeps each thread's own last error code in a thread-local variable, BASS_OK until set.
 */
#include "platform/audio/lasterror.h"

namespace varelune::audio {

namespace {
thread_local DWORD threadError = BASS_OK;
}

void setLastError(DWORD code) {
  threadError = code;
}
DWORD lastError() {
  return threadError;
}

}  // namespace varelune::audio
