#pragma once

#include "platform/audio/bass.h"

namespace varelune::audio::output {

// Opens the output: device 0 is "no sound"; device 1 (or -1) the default
// PulseAudio sink, which needs a sound server that answers. Sets the error
// code on failure.
bool init(int device, DWORD freq);
// Pauses the output (nothing plays until the next start).
bool stop();
// Closes the output; false when it was not open.
bool close();
bool initialised();
DWORD outputRate();

}  // namespace varelune::audio::output
