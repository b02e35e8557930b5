#pragma once

#include "platform/audio/bass.h"

namespace varelune::audio {

// The error code of the last call on this thread (BASS_ErrorGetCode).
void setLastError(DWORD code);
DWORD lastError();

// Sets the code and returns the failure value, for one-line refusals.
template <typename T>
T fail(DWORD code, T value) {
  setLastError(code);
  return value;
}
template <typename T>
T succeed(T value) {
  setLastError(BASS_OK);
  return value;
}

}  // namespace varelune::audio
