/*
 * Builds the command lines for the outside encoders from the options panel's selected positions
 * and the format tables, and picks the numbers the APE and WMA routines set in-process. Each
 * builder starts a CommandLine with its encoder's program, then adds words, quoted paths and table
 * switches in the order that encoder reads them. addEntry and addSampleRate look an entry up by
 * position and add its switches only when the position lies inside the list and the entry sends
 * something. The piped builders pass a bare "-" beside the output; the file builders also take the
 * WAV path.
 */
#include "encoding/commandlines.h"

#include "platform/shell/programfolder.h"

namespace varelune::encoding {

namespace {

// Gives the full path under the program folder, e.g. programFolder() + "/Plugins/wavpack", unlike
// the relative "Plugins/..." names the piped builders use.
QString filePlugin(const char *name) {
  return programFolder() + QStringLiteral("/Plugins/") + QLatin1String(name);
}

// QString::right returns the whole path when it is shorter than count, so a two-letter path is
// compared whole.
QString upperTail(const QString &path, int count) {
  return path.right(count).toUpper();
}

}  // namespace

void addSwitches(CommandLine &line, const char *arguments) {
  // A null or empty string adds nothing; otherwise the whole switch string, e.g. "-m j", goes to
  // options() in one call.
  if (arguments && *arguments) line.options(QString::fromUtf8(arguments));
}

void addEntry(CommandLine &line, OptionList list, int position) {
  if (const OptionEntry *entry = entryAt(list, position)) addSwitches(line, entry->arguments);
}

void addSampleRate(CommandLine &line, std::span<const ResampleEntry> rates, int position,
                   const char *ResampleEntry::*reader) {
  // The same bounds rule as entryAt. The reader picks the column: position 5 gives "--resample
  // 22.05" for MP3 and "--resample 22050" for Ogg.
  if (position >= 0 && position < static_cast<int>(rates.size()))
    addSwitches(line, rates[static_cast<size_t>(position)].*reader);
}

CommandLine mp3CommandLine(const EncoderOptions &options, const QString &output) {
  CommandLine line(QStringLiteral("Plugins/LAME"));
  line.word(QStringLiteral("-")).quoted(output);
  addEntry(line, constantBitRates(), options.constantBitRate);
  addEntry(line, channelModes(), options.channelMode);
  if (options.crc) line.word(QStringLiteral("-p"));
  // The tick is inverted: "-o" is added only when original is not ticked.
  if (!options.original) line.word(QStringLiteral("-o"));
  if (options.copyright) line.word(QStringLiteral("-c"));
  // The first VBR entry sends nothing, so only the constant "-b" switch applies; any other entry
  // adds "-V 0 -B n" after it.
  addEntry(line, mp3VbrList(), options.quality);
  addSampleRate(line, sampleRates(), options.sampleRate, &ResampleEntry::mp3Arguments);
  return line;
}

CommandLine mpcCommandLine(const EncoderOptions &options, const QString &output) {
  CommandLine line(QStringLiteral("Plugins/MPPEnc"));
  addEntry(line, mpcQualityList(), options.quality);
  // MPC's quality switches come before "-" and the output, the reverse of MP3's order.
  line.word(QStringLiteral("-")).quoted(output);
  return line;
}

CommandLine oggCommandLine(const EncoderOptions &options, const QString &output) {
  CommandLine line(QStringLiteral("Plugins/OggEnc"));
  line.word(QStringLiteral("-")).word(QStringLiteral("-o")).quoted(output);
  addEntry(line, oggQualityList(), options.quality);
  addSampleRate(line, sampleRates(), options.sampleRate, &ResampleEntry::oggArguments);
  return line;
}

CommandLine flacCommandLine(const EncoderOptions &options, const QString &output) {
  CommandLine line(QStringLiteral("Plugins/FLAC"));
  addEntry(line, flacLevelList(), options.quality);
  line.word(QStringLiteral("-")).word(QStringLiteral("-o")).quoted(output);
  return line;
}

CommandLine aacCommandLine(const EncoderOptions &options, const QString &output) {
  const QString tail = upperTail(output, 3);
  CommandLine line(QStringLiteral("Plugins/FAAC"));
  if (tail == QLatin1String("AAC")) {
    // raw AAC
  } else if (tail == QLatin1String("M4A") || tail == QLatin1String("MP4")) {
    line.word(QStringLiteral("-w"));
  } else {
    // An ending other than AAC, M4A or MP4 returns a default-constructed CommandLine rather than
    // one that names FAAC.
    return {};
  }
  // Each AAC entry ends in "-o", so the quoted output added next becomes that switch's value.
  addEntry(line, aacQualityList(), options.quality);
  line.quoted(output).word(QStringLiteral("-"));
  return line;
}

CommandLine shnCommandLine(const QString &output) {
  CommandLine line(QStringLiteral("Plugins/Shortn32"));
  line.word(QStringLiteral("-")).quoted(output);
  return line;
}

CommandLine wvCommandLine(const EncoderOptions &options, const QString &wav,
                          const QString &output) {
  CommandLine line(filePlugin("wavpack"));
  addEntry(line, wvBitRateList(), options.quality);
  line.quoted(wav).quoted(output);
  return line;
}

CommandLine ttaCommandLine(const QString &wav, const QString &output) {
  CommandLine line(filePlugin("TtaEnc"));
  line.word(QStringLiteral("-e")).quoted(wav).word(QStringLiteral("-o")).quoted(output);
  return line;
}

CommandLine ofrCommandLine(const EncoderOptions &options, const QString &wav,
                           const QString &output) {
  CommandLine line(filePlugin("ofr"));
  addEntry(line, ofrModeList(), options.quality);
  line.quoted(wav).word(QStringLiteral("--output")).quoted(output);
  return line;
}

CommandLine pacCommandLine(const EncoderOptions &options, const QString &wav,
                           const QString &output) {
  CommandLine line(filePlugin("lpac"));
  addEntry(line, pacLevelList(), options.quality);
  line.quoted(wav).quoted(output);
  return line;
}

int apeCompressionLevel(const EncoderOptions &options) {
  const OptionEntry *entry = entryAt(apeLevelList(), options.quality);
  // A position outside the list falls back to 2000, the default entry's own value.
  return entry ? entry->value : 2000;
}

int wmaBitRate(const EncoderOptions &options) {
  const OptionEntry *entry = entryAt(wmaBitRateList(), options.quality);
  // The fallback 128000 matches the default entry of the WMA list.
  return entry ? entry->value : 128000;
}

}  // namespace varelune::encoding
