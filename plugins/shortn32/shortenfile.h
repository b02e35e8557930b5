#pragma once

#include "platform/base/result.h"
#include "plugins/common/wavformat.h"

namespace varelune::plugins {

// Encodes the PCM that follows a WAV header into a Shorten stream on
// `outFd` (a regular file: the embedded WAV header is rewritten at the end
// with the real data size). The input ends at the header's data size or,
// when that is unknown or the input stops early, at its end; a trailing
// partial frame is dropped.
Status encodeShorten(FdReader &input, const WavStream &stream, int outFd);

}  // namespace varelune::plugins
