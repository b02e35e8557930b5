/*
 * Builds the command line of each outside encoder the rip runs, every program named under
 * Plugins/. The piped makers read the track from standard input, given as "-", and write the
 * output file; the WavPack, TtaEnc and lpac makers read the finished WAV file instead. Each line
 * adds the entries chosen from the option lists, indexed by fields of RipOptions. ripApeLevel and
 * ripWmaBitRate take their numbers for the in-process encoders from the same lists.
 */
#include "cdwindow/ripcommandlines.h"

#include "cdwindow/ripoptionlists.h"
#include "encoding/commandlines.h"

namespace varelune::cdwindow {

namespace {

using encoding::addEntry;
using encoding::addSampleRate;
using encoding::entryAt;
using encoding::ResampleEntry;

CommandLine plugin(const char *name) {
  return CommandLine(QStringLiteral("Plugins/") + QLatin1String(name));
}

void addMp3Switches(CommandLine &line, const RipOptions &o) {
  addEntry(line, ripBitRates(), o.bitRate);
  addEntry(line, ripMp3ChannelModes(), o.main);
  addEntry(line, ripSpeeds(), o.speed);
  if (o.crc) line.word(QStringLiteral("-p"));
  if (!o.original) line.word(QStringLiteral("-o"));
  if (o.copyright) line.word(QStringLiteral("-c"));
  // The bit rate above stays as the minimum.
  if (o.variableBitRate) addEntry(line, ripMaximumBitRates(), o.maximumBitRate);
  addSampleRate(line, ripSampleRates(), o.sampleRate, &ResampleEntry::mp3Arguments);
  addEntry(line, ripQualities(), o.quality);
}

}  // namespace

// The unnamed third parameter is the WAV path, which no piped maker uses.
CommandLine mp3RipCommandLine(const RipOptions &options, const QString &output, const QString &) {
  CommandLine line = plugin("LAME");
  line.word(QStringLiteral("-")).quoted(output);
  addMp3Switches(line, options);
  return line;
}

CommandLine oggRipCommandLine(const RipOptions &options, const QString &output, const QString &) {
  CommandLine line = plugin("OggEnc");
  line.word(QStringLiteral("-")).word(QStringLiteral("-o")).quoted(output);
  addEntry(line, ripOggQualities(), options.main);
  addSampleRate(line, ripSampleRates(), options.sampleRate, &ResampleEntry::oggArguments);
  return line;
}

CommandLine mpcRipCommandLine(const RipOptions &options, const QString &output, const QString &) {
  CommandLine line = plugin("MPPEnc");
  addEntry(line, ripMpcQualities(), options.main);
  line.word(QStringLiteral("-")).quoted(output);
  return line;
}

CommandLine flacRipCommandLine(const RipOptions &options, const QString &output, const QString &) {
  CommandLine line = plugin("FLAC");
  addEntry(line, ripFlacLevels(), options.main);
  line.word(QStringLiteral("-")).word(QStringLiteral("-o")).quoted(output);
  return line;
}

CommandLine faacRipCommandLine(const RipOptions &options, const QString &output, const QString &) {
  CommandLine line = plugin("FAAC");
  addEntry(line, ripAacBitRates(), options.main);
  // FAAC takes the output before the "-", the reverse of the order LAME and Shortn32 use.
  line.quoted(output).word(QStringLiteral("-"));
  return line;
}

CommandLine shnRipCommandLine(const RipOptions &, const QString &output, const QString &) {
  CommandLine line = plugin("Shortn32");
  line.word(QStringLiteral("-")).quoted(output);
  return line;
}

CommandLine wvRipCommandLine(const RipOptions &options, const QString &output, const QString &wav) {
  CommandLine line = plugin("wavpack");
  addEntry(line, ripWvModes(), options.main);
  line.quoted(wav).quoted(output);
  return line;
}

CommandLine ttaRipCommandLine(const RipOptions &, const QString &output, const QString &wav) {
  CommandLine line = plugin("TtaEnc");
  line.word(QStringLiteral("-e")).quoted(wav).word(QStringLiteral("-o")).quoted(output);
  return line;
}

CommandLine pacRipCommandLine(const RipOptions &options, const QString &output,
                              const QString &wav) {
  CommandLine line = plugin("lpac");
  // lpac uses the APE level list, so one main index picks a level the same way for both targets.
  addEntry(line, ripApeLevels(), options.main);
  line.quoted(wav).quoted(output);
  return line;
}

int ripApeLevel(const RipOptions &options) {
  const RipOptionEntry *entry = entryAt(ripApeLevels(), options.main);
  // entryAt gives null when options.main lies outside the list, and 2000 is then the level.
  return entry ? entry->value : 2000;
}

int ripWmaBitRate(const RipOptions &options) {
  const RipOptionEntry *entry = entryAt(ripWmaBitRates(), options.main);
  return entry ? entry->value : 128000;
}

}  // namespace varelune::cdwindow
