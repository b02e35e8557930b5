#pragma once

#include <string>

#include "platform/ape/fileio.h"
#include "platform/ape/progress.h"

namespace varelune::ape {

// APE file to WAV file: the stored WAV header, the PCM that FFmpeg's APE
// decoder gives, and the stored trailer, so that the WAV that was
// compressed comes back byte for byte. Each frame's CRC is checked; a
// damaged file gives an error and no output. The output appears only when
// complete, and replaces an existing file only with Replace::Allowed.
int decompressApeFile(const std::string &apePath, const std::string &wavPath,
                      ProgressReporter &progress,
                      OutputFile::Replace replace = OutputFile::Replace::Never);

// Checks an APE file completely: the file's MD5 over its stored parts, then
// every frame decoded and compared with its CRC (FFmpeg checks CRCs only
// when asked to, so the check is done here for every bit depth).
int verifyApeFile(const std::string &apePath, ProgressReporter &progress);

}  // namespace varelune::ape
