#pragma once

#include <string>

#include "platform/ape/progress.h"

namespace varelune::ape {

// WAV file to APE file (version 3990) at a compression level 1000 to 4000.
// The output appears only when it is complete; an existing file is never
// replaced. Returns one of the library's codes.
int compressWavFile(const std::string &wavPath, const std::string &apePath, int level,
                    ProgressReporter &progress);

}  // namespace varelune::ape
