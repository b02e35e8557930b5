#pragma once

#include <string>

#include "platform/base/result.h"
#include "plugins/common/adapter.h"

namespace varelune::plugins {

// Decodes an audio file with FFmpeg into a PCM WAV file with the 44-byte
// header and exact sizes (8, 16, 24 or 32 bits as the source has them).
// `demuxer` names the one container accepted ("shn", "tta"). The output is
// written to `outputPath` as given; the caller owns its removal on failure.
// A source whose data fails its format's checks fails with the code
// base::kExitSourceDamaged.
Status decodeToWav(const std::string &inputPath, const char *demuxer,
                   const std::string &outputPath);

// decodeToWav into a pending output, kept only on success; an exit status
// (base::kExitSourceDamaged for a damaged source).
int decodeInto(const Adapter &adapter, const std::string &inputPath, const char *demuxer,
               PendingFile &output);

}  // namespace varelune::plugins
