#pragma once

#include "encoding/failurenotice.h"

namespace varelune::mainwindow {

// The cause that an audio library error code (BASS_ErrorGetCode) of a
// failed open or decode stands for.
encoding::Cause causeOfAudioError(int code);

}  // namespace varelune::mainwindow
