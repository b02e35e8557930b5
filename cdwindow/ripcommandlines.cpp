#include "cdwindow/ripcommandlines.h"

namespace varelune::cdwindow {

namespace {

void addSwitches(CommandLine &line, const char *arguments) {
  if (arguments && *arguments) line.options(QString::fromUtf8(arguments));
}

// A position outside its list adds nothing.
void addEntry(CommandLine &line, RipOptionList list, int position) {
  if (const RipOptionEntry *entry = ripEntry(list, position)) addSwitches(line, entry->arguments);
}

template <class Entry>
const Entry *entryAt(std::span<const Entry> list, int position) {
  if (position < 0 || position >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(position)];
}

CommandLine plugin(const char *name) {
  return CommandLine(QStringLiteral("Plugins/") + QLatin1String(name));
}

void addMp3Switches(CommandLine &line, const RipOptions &o) {
  if (const BitRateEntry *rate = entryAt(ripBitRates(), o.bitRate))
    addSwitches(line, rate->minimumArguments);
  addEntry(line, ripMp3ChannelModes(), o.main);
  addEntry(line, ripSpeeds(), o.speed);
  if (o.crc) line.word(QStringLiteral("-p"));
  if (!o.original) line.word(QStringLiteral("-o"));
  if (o.copyright) line.word(QStringLiteral("-c"));
  // The bit rate above stays as the minimum.
  if (o.variableBitRate)
    if (const BitRateEntry *rate = entryAt(ripBitRates(), o.maximumBitRate))
      addSwitches(line, rate->maximumArguments);
  if (const SampleRateEntry *rate = entryAt(ripSampleRates(), o.sampleRate))
    addSwitches(line, rate->lameArguments);
  addEntry(line, ripQualities(), o.quality);
}

}  // namespace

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
  if (const SampleRateEntry *rate = entryAt(ripSampleRates(), options.sampleRate))
    addSwitches(line, rate->oggArguments);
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
  addEntry(line, ripApeLevels(), options.main);
  line.quoted(wav).quoted(output);
  return line;
}

CommandLine ripCommandLine(const RipOptions &options, const QString &output, const QString &wav) {
  const RipTarget *target = ripTarget(options.target);
  if (!target || !target->commandLine) return {};
  return target->commandLine(options, output, wav);
}

int ripApeLevel(const RipOptions &options) {
  const RipOptionEntry *entry = ripEntry(ripApeLevels(), options.main);
  return entry ? entry->value : 2000;
}

int ripWmaBitRate(const RipOptions &options) {
  const RipOptionEntry *entry = ripEntry(ripWmaBitRates(), options.main);
  return entry ? entry->value : 128000;
}

}  // namespace varelune::cdwindow
