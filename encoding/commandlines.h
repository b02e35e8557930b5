#pragma once

#include <QString>

#include "encoding/encoderoptions.h"
#include "platform/shell/commandline.h"

namespace varelune::encoding {

// The outside encoders' command lines, built from the option tables. The
// piped encoders name their program relative to the program folder; the
// file encoders start from the program folder itself, as they always did.
CommandLine mp3CommandLine(const EncoderOptions &options, const QString &output);
CommandLine mpcCommandLine(const EncoderOptions &options, const QString &output);
CommandLine oggCommandLine(const EncoderOptions &options, const QString &output);
CommandLine flacCommandLine(const EncoderOptions &options, const QString &output);
// Raw AAC for an output ending in AAC, MP4 container for M4A or MP4 (any
// case); any other ending gives an empty command line.
CommandLine aacCommandLine(const EncoderOptions &options, const QString &output);
CommandLine shnCommandLine(const QString &output);

CommandLine wvCommandLine(const EncoderOptions &options, const QString &wav, const QString &output);
CommandLine ttaCommandLine(const QString &wav, const QString &output);
CommandLine ofrCommandLine(const EncoderOptions &options, const QString &wav,
                           const QString &output);
CommandLine pacCommandLine(const EncoderOptions &options, const QString &wav,
                           const QString &output);

// In-process settings chosen by ComWav3.
int apeCompressionLevel(const EncoderOptions &options);
int wmaBitRate(const EncoderOptions &options);

}  // namespace varelune::encoding
