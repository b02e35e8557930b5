/*
 * Checks the functions that turn encoder options and an output path into a CommandLine, which
 * holds a program path, an argument list and a display text that quotes paths. The options are
 * positions in option tables, built here by the mp3 and quality helpers rather than raw values.
 * Each test feeds positions and compares display(), the program or the arguments against expected
 * text. The file-encoder test sets a program folder and clears it at its end. The last tests check
 * in-process settings and the lengths and labels of the option tables.
 */
#include <gtest/gtest.h>

#include "encoding/commandlines.h"
#include "encoding/formattables.h"
#include "platform/shell/programfolder.h"

using namespace varelune::encoding;
using varelune::CommandLine;

namespace {

// Contains blanks, to show the output path stays one argument and is quoted only in the display
// text.
const QString kOut = QStringLiteral("/music/out dir/a song.Mp3");

// Every int is a table position, not a raw value: cbr 18 shows -b 320 and cbr 1 shows -b 8, and
// rate 8 adds --resample 44.1.
EncoderOptions mp3(int cbr, int mode, bool crc, bool original, bool copyright, int vbr, int rate) {
  EncoderOptions o;
  o.constantBitRate = cbr;
  o.channelMode = mode;
  o.crc = crc;
  o.original = original;
  o.copyright = copyright;
  o.quality = vbr;
  o.sampleRate = rate;
  return o;
}

struct Mp3Case {
  EncoderOptions options;
  const char *switches;
};

TEST(CommandLines, Mp3SwitchesInTheirOrder) {
  const Mp3Case cases[] = {
      {mp3(0, 0, false, true, false, 0, 0), " -b 128"},
      {mp3(0, 0, false, false, false, 0, 0), " -b 128 -o"},
      {mp3(0, 0, false, true, false, 18, 0), " -b 128 -V 0 -B 320"},
      {mp3(0, 2, true, true, true, 0, 0), " -b 128 -m j -p -c"},
      {mp3(18, 4, false, true, false, 1, 8), " -b 320 -m m -V 0 -B 8 --resample 44.1"},
      {mp3(1, 1, false, true, false, 0, 2), " -b 8 -m s --resample 11.025"},
      {mp3(12, 3, false, true, false, 0, 9), " -b 128 -m f --resample 48"},
      {mp3(40, 9, false, true, false, 50, 99), ""},  // positions outside the tables add nothing
  };
  for (const Mp3Case &c : cases) {
    const CommandLine line = mp3CommandLine(c.options, kOut);
    // The display is the program, a dash for piped input, the quoted output, then the switches.
    EXPECT_EQ(line.display(), QStringLiteral("Plugins/LAME - \"") + kOut + QStringLiteral("\"") +
                                  QString::fromUtf8(c.switches));
    EXPECT_EQ(line.program(), QStringLiteral("Plugins/LAME"));
    // The output is one argument, blanks and all.
    EXPECT_EQ(line.arguments().at(1), kOut);
  }
}

struct LineCase {
  CommandLine line;
  QString display;
};

// q is the quality position and rate the sample-rate position; both default to position 0.
EncoderOptions quality(int q, int rate = 0) {
  EncoderOptions o;
  o.quality = q;
  o.sampleRate = rate;
  return o;
}

TEST(CommandLines, PipedEncodersAsDesigned) {
  const QString out = QStringLiteral("/o/x.Ogg");
  // Position 0 gives the same line as a middle position: MPC 0 and 4 both show --quality 4, Ogg 0
  // and 5 both -q 4, FLAC 0 and 6 both -5. Ogg rate 8 shows 44100 and rate 5 shows 22050; AAC 0
  // omits -w and shows -q 128, while 24 shows -w -q 500.
  const LineCase cases[] = {
      {mpcCommandLine(quality(0), out),
       QStringLiteral("Plugins/MPPEnc --quality 4 --xlevel --overwrite - \"/o/x.Ogg\"")},
      {mpcCommandLine(quality(4), out),
       QStringLiteral("Plugins/MPPEnc --quality 4 --xlevel --overwrite - \"/o/x.Ogg\"")},
      {mpcCommandLine(quality(10), out),
       QStringLiteral("Plugins/MPPEnc --quality 10 --xlevel --overwrite - \"/o/x.Ogg\"")},
      {oggCommandLine(quality(0), out),
       QStringLiteral("Plugins/OggEnc - -o \"/o/x.Ogg\" -q 4 --resample 44100")},
      {oggCommandLine(quality(5), out),
       QStringLiteral("Plugins/OggEnc - -o \"/o/x.Ogg\" -q 4 --resample 44100")},
      {oggCommandLine(quality(11, 8), out),
       QStringLiteral("Plugins/OggEnc - -o \"/o/x.Ogg\" -q 10 --resample 44100")},
      {oggCommandLine(quality(1, 5), out),
       QStringLiteral("Plugins/OggEnc - -o \"/o/x.Ogg\" -q 0 --resample 22050")},
      {flacCommandLine(quality(0), out), QStringLiteral("Plugins/FLAC -V -f -5 - -o \"/o/x.Ogg\"")},
      {flacCommandLine(quality(6), out), QStringLiteral("Plugins/FLAC -V -f -5 - -o \"/o/x.Ogg\"")},
      {flacCommandLine(quality(1), out), QStringLiteral("Plugins/FLAC -V -f -0 - -o \"/o/x.Ogg\"")},
      {aacCommandLine(quality(0), QStringLiteral("/o/x.Aac")),
       QStringLiteral("Plugins/FAAC -q 128 -o \"/o/x.Aac\" -")},
      {aacCommandLine(quality(24), QStringLiteral("/o/x.M4a")),
       QStringLiteral("Plugins/FAAC -w -q 500 -o \"/o/x.M4a\" -")},
      {aacCommandLine(quality(1), QStringLiteral("/o/x.mp4")),
       QStringLiteral("Plugins/FAAC -w -q 8 -o \"/o/x.mp4\" -")},
      {shnCommandLine(QStringLiteral("/o/x.Shn")),
       QStringLiteral("Plugins/Shortn32 - \"/o/x.Shn\"")},
  };
  for (const LineCase &c : cases) EXPECT_EQ(c.line.display(), c.display);
  // An AAC line for a .wav output is empty, since that extension is no AAC container.
  EXPECT_TRUE(aacCommandLine(quality(0), QStringLiteral("/o/x.wav")).empty());
  const CommandLine aac = aacCommandLine(quality(0), QStringLiteral("/o/x.Aac"));
  // The argument list holds the path without the quotes the display text adds.
  EXPECT_EQ(aac.arguments(),
            (QStringList{QStringLiteral("-q"), QStringLiteral("128"), QStringLiteral("-o"),
                         QStringLiteral("/o/x.Aac"), QStringLiteral("-")}));
}

TEST(CommandLines, FileEncodersStartFromTheProgramFolder) {
  // With the folder set, these encoders, which read a WAV file and write the output file, start
  // from an absolute program path under it.
  varelune::setProgramFolder(QStringLiteral("/opt/conv"));
  const QString wav = QStringLiteral("/out/a.Wav");
  const LineCase cases[] = {
      {wvCommandLine(quality(0), wav, QStringLiteral("/out/a.Wv")),
       QStringLiteral("/opt/conv/Plugins/wavpack -h -y \"/out/a.Wav\" \"/out/a.Wv\"")},
      {wvCommandLine(quality(21), wav, QStringLiteral("/out/a.Wv")),
       QStringLiteral("/opt/conv/Plugins/wavpack -b384x -y \"/out/a.Wav\" \"/out/a.Wv\"")},
      {wvCommandLine(quality(22), wav, QStringLiteral("/out/a.Wv")),
       QStringLiteral("/opt/conv/Plugins/wavpack -hb384x -y \"/out/a.Wav\" \"/out/a.Wv\"")},
      {wvCommandLine(quality(13), wav, QStringLiteral("/out/a.Wv")),
       QStringLiteral("/opt/conv/Plugins/wavpack -hb512 -y \"/out/a.Wav\" \"/out/a.Wv\"")},
      {ttaCommandLine(wav, QStringLiteral("/out/a.Tta")),
       QStringLiteral("/opt/conv/Plugins/TtaEnc -e \"/out/a.Wav\" -o \"/out/a.Tta\"")},
      {ofrCommandLine(quality(0), wav, QStringLiteral("/out/a.Ofr")),
       QStringLiteral("/opt/conv/Plugins/ofr --encode --mode normal --overwrite \"/out/a.Wav\" "
                      "--output \"/out/a.Ofr\"")},
      {ofrCommandLine(quality(8), wav, QStringLiteral("/out/a.Ofr")),
       QStringLiteral("/opt/conv/Plugins/ofr --encode --mode bestnew --overwrite \"/out/a.Wav\" "
                      "--output \"/out/a.Ofr\"")},
      {pacCommandLine(quality(0), wav, QStringLiteral("/out/a.Pac")),
       QStringLiteral("/opt/conv/Plugins/lpac -3 \"/out/a.Wav\" \"/out/a.Pac\"")},
      {pacCommandLine(quality(4), wav, QStringLiteral("/out/a.Pac")),
       QStringLiteral("/opt/conv/Plugins/lpac -5 \"/out/a.Wav\" \"/out/a.Pac\"")},
  };
  for (const LineCase &c : cases) EXPECT_EQ(c.line.display(), c.display);
  // Cleared again so later tests don't inherit the folder; EXPECT failures don't abort the test,
  // so this line always runs.
  varelune::setProgramFolder(QString());
}

TEST(CommandLines, InProcessSettings) {
  // APE position 0 gives 2000, the same level as position 2.
  const std::pair<int, int> ape[] = {{0, 2000}, {1, 1000}, {2, 2000}, {3, 3000}, {4, 4000}};
  for (auto [position, level] : ape) EXPECT_EQ(apeCompressionLevel(quality(position)), level);
  // WMA positions share the constant-bit-rate labels: 12 gives 128000, 18 gives 320000 and 1 gives
  // 8000, while 0 falls back to 128000.
  EXPECT_EQ(wmaBitRate(quality(0)), 128000);
  EXPECT_EQ(wmaBitRate(quality(12)), 128000);
  EXPECT_EQ(wmaBitRate(quality(18)), 320000);
  EXPECT_EQ(wmaBitRate(quality(1)), 8000);
}

// The lengths fix how many positions each table offers to the option helpers.
TEST(FormatTables, ListsHaveTheirDesignedLengths) {
  EXPECT_EQ(channelModes().size(), 5u);
  EXPECT_EQ(constantBitRates().size(), 19u);
  EXPECT_EQ(sampleRates().size(), 10u);
  EXPECT_EQ(mp3VbrList().size(), 19u);
  EXPECT_EQ(aacQualityList().size(), 25u);
  EXPECT_EQ(wmaBitRateList().size(), 19u);
  EXPECT_EQ(wvBitRateList().size(), 27u);
  EXPECT_EQ(apeLevelList().size(), 5u);
  EXPECT_EQ(mpcQualityList().size(), 11u);
  EXPECT_EQ(oggQualityList().size(), 12u);
  EXPECT_EQ(flacLevelList().size(), 10u);
  EXPECT_EQ(ofrModeList().size(), 9u);
  // The WMA list shows the texts of ComWav2; PAC shows APE's.
  for (size_t i = 0; i < wmaBitRateList().size(); ++i)
    EXPECT_STREQ(wmaBitRateList()[i].label, constantBitRates()[i].label);
  // PAC's labels must match APE's entry for entry, over APE's five entries.
  for (size_t i = 0; i < apeLevelList().size(); ++i)
    EXPECT_STREQ(pacLevelList()[i].label, apeLevelList()[i].label);
}

}  // namespace
