// Every command line the option tables can build, run through the Plugins/
// name it is meant for: no table entry sends what the adapter refuses.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include "encoding/commandlines.h"
#include "encoding/formattables.h"
#include "tests/integration/plugins/pluginsupport.h"

using namespace plugins_testing;
using namespace varelune::encoding;

namespace {

using Builder = std::function<varelune::CommandLine(const EncoderOptions &, const QString &wav,
                                                    const QString &output)>;

// piped decides whether the WAV bytes go to the program's standard input; fields pairs an option
// member with how many entries its list has.
struct Target {
  const char *name;
  const char *output;
  bool piped;
  Builder build;
  // The option fields the line reads, each run over its whole list.
  std::vector<std::pair<int EncoderOptions::*, int>> fields;
};

// Narrows a list's size to int, the type the fields pairs store.
int count(OptionList list) {
  return static_cast<int>(list.size());
}

// Seven targets; aac and m4a share aacCommandLine and differ only in output name, and wv alone
// takes the WAV path instead of standard input.
std::vector<Target> targets() {
  const int rates = static_cast<int>(sampleRates().size());
  return {
      {"mp3",
       "o.Mp3",
       true,
       [](const EncoderOptions &o, const QString &, const QString &out) {
         return mp3CommandLine(o, out);
       },
       {{&EncoderOptions::constantBitRate, count(constantBitRates())},
        {&EncoderOptions::channelMode, count(channelModes())},
        {&EncoderOptions::quality, count(mp3VbrList())},
        {&EncoderOptions::sampleRate, rates}}},
      {"mpc",
       "o.Mpc",
       true,
       [](const EncoderOptions &o, const QString &, const QString &out) {
         return mpcCommandLine(o, out);
       },
       {{&EncoderOptions::quality, count(mpcQualityList())}}},
      {"ogg",
       "o.Ogg",
       true,
       [](const EncoderOptions &o, const QString &, const QString &out) {
         return oggCommandLine(o, out);
       },
       {{&EncoderOptions::quality, count(oggQualityList())}, {&EncoderOptions::sampleRate, rates}}},
      {"flac",
       "o.Flac",
       true,
       [](const EncoderOptions &o, const QString &, const QString &out) {
         return flacCommandLine(o, out);
       },
       {{&EncoderOptions::quality, count(flacLevelList())}}},
      {"aac",
       "o.Aac",
       true,
       [](const EncoderOptions &o, const QString &, const QString &out) {
         return aacCommandLine(o, out);
       },
       {{&EncoderOptions::quality, count(aacQualityList())}}},
      {"m4a",
       "o.M4a",
       true,
       [](const EncoderOptions &o, const QString &, const QString &out) {
         return aacCommandLine(o, out);
       },
       {{&EncoderOptions::quality, count(aacQualityList())}}},
      {"wv",
       "o.Wv",
       false,
       [](const EncoderOptions &o, const QString &wav, const QString &out) {
         return wvCommandLine(o, wav, out);
       },
       {{&EncoderOptions::quality, count(wvBitRateList())}}},
  };
}

// Each output is then decoded by FFmpeg: FLAC gives the samples back, the
// lossy ones the input's length with at most their padding.
TEST(OptionLines, EveryEntryIsAcceptedByItsPlugin) {
  // 2205 frames at 44100 Hz is 0.05 seconds.
  const PcmSpec spec{44100, 2, 16, 2205, Signal::Tone};
  const QByteArray pcm = makePcm(spec);
  const QByteArray wav = makeWav(spec, pcm);
  const double seconds = static_cast<double>(spec.frames) / spec.rate;
  for (const Target &target : targets()) {
    QTemporaryDir dir;
    QStringList outputs;
    QStringList lines;
    // Each field is swept alone, from 0 to its list size minus one, while every other option keeps
    // its default.
    for (const auto &[field, size] : target.fields) {
      for (int position = 0; position < size; ++position) {
        EncoderOptions options;
        // Sets the member this pair names through its pointer-to-member.
        options.*field = position;
        // The MP3 flags ride along on every line.
        options.crc = options.copyright = position % 2 == 0;
        options.original = position % 2 == 1;
        // The running count keeps each run's files apart across fields, e.g. 3.wav and 3o.Mp3.
        const QString name = QString::number(outputs.size());
        const QString in = dir.filePath(name + QStringLiteral(".wav"));
        const QString out = dir.filePath(name + QString::fromUtf8(target.output));
        ASSERT_TRUE(testing_support::writeFile(in, wav));
        const varelune::CommandLine line = target.build(options, in, out);
        ASSERT_FALSE(line.empty()) << target.name;
        // The program the builder names is looked up by its file name in the plugins folder.
        const auto run = runIn(dir.path(), plugin(QFileInfo(line.program()).fileName()),
                               line.arguments(), target.piped ? wav : QByteArray());
        EXPECT_EQ(run.exitCode, 0) << line.display().toStdString() << "\n" << run.err.toStdString();
        EXPECT_TRUE(QFileInfo(out).size() > 0) << line.display().toStdString();
        outputs << out;
        lines << line.display();
      }
    }
    // The whole target's outputs are decoded in one call, in the order they were made, so
    // decoded[i] matches lines[i].
    const QList<QByteArray> decoded = decodeAll(outputs, spec.rate);
    for (qsizetype i = 0; i < outputs.size(); ++i) {
      const std::string line = lines[i].toStdString();
      // FLAC is lossless, so its decoding must equal the PCM exactly.
      if (QLatin1String(target.name) == QLatin1String("flac")) {
        EXPECT_EQ(decoded[i], pcm) << line;
      } else {
        // Stereo 16-bit is 4 bytes a frame: 8820 bytes is 0.05 s, and the test accepts 0.03 to
        // 0.25 s.
        const double decodedSeconds = static_cast<double>(decoded[i].size()) / (spec.rate * 4);
        EXPECT_GE(decodedSeconds, seconds - 0.02) << line;
        EXPECT_LE(decodedSeconds, seconds + 0.2) << line;
      }
    }
  }
}

}  // namespace
