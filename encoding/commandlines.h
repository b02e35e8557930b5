#pragma once

#include <QString>

#include <span>

#include "encoding/encoderoptions.h"
#include "encoding/formattables.h"
#include "platform/shell/commandline.h"

namespace varelune::encoding {

// Both windows' command lines take their switches so: an entry's switches
// follow what the line holds, and an entry outside its list, or one that
// sends nothing, adds nothing.
void addSwitches(CommandLine &line, const char *arguments);
void addEntry(CommandLine &line, OptionList list, int position);
// A sample-rate entry in the switches of one of its readers
// (&ResampleEntry::mp3Arguments or &ResampleEntry::oggArguments).
void addSampleRate(CommandLine &line, std::span<const ResampleEntry> rates, int position,
                   const char *ResampleEntry::*reader);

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
