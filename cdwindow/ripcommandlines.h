#pragma once

#include <QString>

#include "cdwindow/riptypes.h"
#include "platform/shell/commandline.h"

namespace varelune::cdwindow {

// The rip's outside programs, named relative to the program folder
// ("Plugins/LAME"). output is the track's output file; wav the finished
// WAV file that the programs run on a file read (unused by piped ones).
CommandLine mp3RipCommandLine(const RipOptions &options, const QString &output, const QString &wav);
CommandLine oggRipCommandLine(const RipOptions &options, const QString &output, const QString &wav);
CommandLine mpcRipCommandLine(const RipOptions &options, const QString &output, const QString &wav);
CommandLine flacRipCommandLine(const RipOptions &options, const QString &output,
                               const QString &wav);
// AAC, MP4 and M4A differ only in the output's name.
CommandLine faacRipCommandLine(const RipOptions &options, const QString &output,
                               const QString &wav);
CommandLine shnRipCommandLine(const RipOptions &options, const QString &output, const QString &wav);
CommandLine wvRipCommandLine(const RipOptions &options, const QString &output, const QString &wav);
CommandLine ttaRipCommandLine(const RipOptions &options, const QString &output, const QString &wav);
CommandLine pacRipCommandLine(const RipOptions &options, const QString &output, const QString &wav);

// The in-process settings read from ComWav1.
int ripApeLevel(const RipOptions &options);    // 2000 outside the list
int ripWmaBitRate(const RipOptions &options);  // 128000 outside the list

}  // namespace varelune::cdwindow
