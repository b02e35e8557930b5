#pragma once

#include <string>

#include "platform/ape/fileio.h"
#include "platform/ape/progress.h"

namespace varelune::ape {

// WAV file to APE file (version 3990) at a compression level 1000 to 4000.
// The output appears only when it is complete; an existing file is replaced
// (in one rename, then) only with Replace::Allowed. Returns one of the
// library's codes.
int compressWavFile(const std::string &wavPath, const std::string &apePath, int level,
                    ProgressReporter &progress,
                    OutputFile::Replace replace = OutputFile::Replace::Never);

}  // namespace varelune::ape
