#include <gtest/gtest.h>

#include <vector>

#include "cdwindow/ripcommandlines.h"
#include "cdwindow/ripformats.h"
#include "encoding/formattables.h"

using namespace varelune::cdwindow;
using varelune::CommandLine;

namespace {

const QString kBase = QStringLiteral("/music/my cd/音軌 1");

QString q(const QString &text) {
  return QLatin1Char('"') + text + QLatin1Char('"');
}

RipOptions target(int position, int main = 0) {
  RipOptions o;
  o.target = position;
  o.main = main;
  return o;
}

QString lineFor(const RipOptions &o) {
  const RipTarget *t = ripTarget(o.target);
  return ripCommandLine(o, kBase + QString::fromLatin1(t->extension),
                        kBase + QStringLiteral(".wav"))
      .display();
}

// Every position of the target's own list gives the switch written here.
struct ListCase {
  int target;
  const char *program;  // what comes before the switch
  std::vector<const char *> switches;
  const char *tail;  // after the switch; %o = quoted output, %w = quoted WAV
};

QString expand(const char *pattern, const QString &output) {
  QString text = QString::fromUtf8(pattern);
  text.replace(QStringLiteral("%o"), q(output));
  text.replace(QStringLiteral("%w"), q(kBase + QStringLiteral(".wav")));
  return text;
}

TEST(RipCommandLines, EveryListPositionOfEveryTarget) {
  const std::vector<ListCase> cases = {
      {2,
       "Plugins/OggEnc - -o %o",
       {" -q 4", " -q -1", " -q 0", " -q 1", " -q 2", " -q 3", " -q 4", " -q 5", " -q 6", " -q 7",
        " -q 8", " -q 9", " -q 10"},
       " --resample 44100"},
      {4,
       "Plugins/MPPEnc",
       {" --quality 4 --xlevel --overwrite", " --quality 1 --xlevel --overwrite",
        " --quality 2 --xlevel --overwrite", " --quality 3 --xlevel --overwrite",
        " --quality 4 --xlevel --overwrite", " --quality 5 --xlevel --overwrite",
        " --quality 6 --xlevel --overwrite", " --quality 7 --xlevel --overwrite",
        " --quality 8 --xlevel --overwrite", " --quality 9 --xlevel --overwrite",
        " --quality 10 --xlevel --overwrite"},
       " - %o"},
      {5,
       "Plugins/FLAC",
       {" -V -f -5", " -V -f -0", " -V -f -1", " -V -f -2", " -V -f -3", " -V -f -4", " -V -f -5",
        " -V -f -6", " -V -f -7"},
       " - -o %o"},
      {7,
       "Plugins/wavpack",
       {" -h -m -y",      " -hb128 -m -y",  " -hb144 -m -y",  " -hb160 -m -y",  " -hb192 -m -y",
        " -hb224 -m -y",  " -hb256 -m -y",  " -hb320 -m -y",  " -hb352 -m -y",  " -hb384 -m -y",
        " -hb416 -m -y",  " -hb448 -m -y",  " -hb480 -m -y",  " -hb512 -m -y",  " -hb128x -m -y",
        " -hb144x -m -y", " -hb160x -m -y", " -hb192x -m -y", " -hb224x -m -y", " -hb256x -m -y",
        " -hb320x -m -y", " -b384x -m -y",  " -hb384x -m -y", " -hb416x -m -y", " -hb448x -m -y",
        " -hb480x -m -y", " -hb512x -m -y"},
       " %w %o"},
      {13, "Plugins/lpac", {" -3", " -2", " -3", " -4", " -5"}, " %w %o"},
  };
  for (const ListCase &c : cases) {
    const RipTarget *t = ripTarget(c.target);
    ASSERT_EQ(t->list.size(), c.switches.size()) << t->entry;
    const QString output = kBase + QString::fromLatin1(t->extension);
    for (size_t i = 0; i < c.switches.size(); ++i) {
      const QString expected =
          expand(c.program, output) + QString::fromUtf8(c.switches[i]) + expand(c.tail, output);
      EXPECT_EQ(lineFor(target(c.target, static_cast<int>(i))), expected)
          << t->entry << " position " << i;
    }
  }
}

// Both windows give each WavPack entry the same switches; the rip adds only
// its -m (the MD5 sum) before -y.
TEST(RipCommandLines, WavPackEntriesSendWhatTheMainWindowsSend) {
  const auto mainList = varelune::encoding::wvBitRateList();
  const RipOptionList ripList = ripWvModes();
  ASSERT_EQ(ripList.size(), mainList.size());
  for (size_t i = 0; i < ripList.size(); ++i) {
    EXPECT_STREQ(ripList[i].label, mainList[i].label) << i;
    QString withoutMd5 = QString::fromLatin1(ripList[i].arguments);
    withoutMd5.replace(QStringLiteral(" -m -y"), QStringLiteral(" -y"));
    EXPECT_EQ(withoutMd5, QString::fromLatin1(mainList[i].arguments)) << mainList[i].label;
  }
}

TEST(RipCommandLines, FaacSwitchesForAacMp4AndM4a) {
  const char *rates[] = {"128", "8",   "16",  "24",  "32",  "40",  "48",  "56",  "64",
                         "80",  "96",  "112", "128", "144", "160", "192", "224", "256",
                         "320", "360", "400", "440", "460", "480", "500"};
  for (int position : {6, 10, 11}) {
    const RipTarget *t = ripTarget(position);
    ASSERT_EQ(t->list.size(), std::size(rates));
    const QString output = kBase + QString::fromLatin1(t->extension);
    for (size_t i = 0; i < std::size(rates); ++i)
      EXPECT_EQ(lineFor(target(position, static_cast<int>(i))),
                QStringLiteral("Plugins/FAAC -q ") + QLatin1String(rates[i]) +
                    QStringLiteral(" -o ") + q(output) + QStringLiteral(" -"));
  }
}

TEST(RipCommandLines, OggResampleEveryPosition) {
  const char *rates[] = {"44100", "8000",  "11025", "12000", "16000",
                         "22050", "24000", "32000", "44100", "48000"};
  for (size_t i = 0; i < std::size(rates); ++i) {
    RipOptions o = target(2);
    o.sampleRate = static_cast<int>(i);
    EXPECT_EQ(lineFor(o), QStringLiteral("Plugins/OggEnc - -o ") +
                              q(kBase + QStringLiteral(".Ogg")) +
                              QStringLiteral(" -q 4 --resample ") + QLatin1String(rates[i]));
  }
}

RipOptions mp3(int bitRate, int mode, int speed, bool crc, bool original, bool copyright, bool vbr,
               int maximum, int rate, int quality) {
  RipOptions o = target(1, mode);
  o.bitRate = bitRate;
  o.speed = speed;
  o.crc = crc;
  o.original = original;
  o.copyright = copyright;
  o.variableBitRate = vbr;
  o.maximumBitRate = maximum;
  o.sampleRate = rate;
  o.quality = quality;
  return o;
}

TEST(RipCommandLines, Mp3SwitchesInTheirOrder) {
  struct Case {
    RipOptions options;
    const char *switches;
  };
  const Case cases[] = {
      {mp3(0, 0, 0, false, false, false, false, 0, 0, 0), " -b 128 -o"},
      {mp3(0, 0, 0, false, true, false, false, 0, 0, 0), " -b 128"},
      // The maximum only under variable bit rate; the minimum stays.
      {mp3(8, 0, 0, false, true, false, true, 17, 0, 0), " -b 64 -V 0 -B 256"},
      {mp3(8, 0, 0, false, true, false, false, 17, 0, 0), " -b 64"},
      {mp3(8, 2, 2, true, false, true, true, 17, 8, 1),
       " -b 64 -m j -h -p -o -c -V 0 -B 256"
       " --resample 44.1 -q 0"},
      {mp3(1, 1, 1, false, true, false, false, 0, 2, 10), " -b 8 -m s -f --resample 11.025 -q 9"},
      {mp3(18, 4, 0, false, true, false, true, 0, 9, 0), " -b 320 -m m -V 0 -B 128 --resample 48"},
      {mp3(12, 3, 0, false, true, false, false, 0, 0, 0), " -b 128 -m f"},
      {mp3(40, 9, 7, false, true, false, true, 40, 99, 50), ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lineFor(c.options), QStringLiteral("Plugins/LAME - ") +
                                      q(kBase + QStringLiteral(".mp3")) +
                                      QString::fromUtf8(c.switches));
}

TEST(RipCommandLines, TargetsWithoutOptions) {
  EXPECT_EQ(lineFor(target(12)),
            QStringLiteral("Plugins/Shortn32 - ") + q(kBase + QStringLiteral(".Shn")));
  EXPECT_EQ(lineFor(target(8)), QStringLiteral("Plugins/TtaEnc -e ") +
                                    q(kBase + QStringLiteral(".wav")) + QStringLiteral(" -o ") +
                                    q(kBase + QStringLiteral(".Tta")));
  for (int inProcess : {0, 3, 9})
    EXPECT_TRUE(ripCommandLine(target(inProcess), kBase, kBase).empty());
}

TEST(RipCommandLines, InProcessSettings) {
  const int levels[] = {2000, 1000, 2000, 3000, 4000};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ripApeLevel(target(3, i)), levels[i]);
  EXPECT_EQ(ripApeLevel(target(3, 5)), 2000);
  const int kbit[] = {128, 8,   16,  24,  32,  40,  48,  56,  64, 80,
                      96,  112, 128, 144, 160, 192, 224, 256, 320};
  for (int i = 0; i < 19; ++i) EXPECT_EQ(ripWmaBitRate(target(9, i)), kbit[i] * 1000);
}

// A hostile track name stays one argument: no shell, no re-splitting.
TEST(RipCommandLines, PathsAreSingleArguments) {
  const QString base = QStringLiteral("/m/a \"b\" $(rm -rf ~) `x`; c");
  for (const RipTarget &t : ripTargets()) {
    if (!t.commandLine) continue;
    RipOptions o;
    o.target = static_cast<int>(&t - ripTargets().data());
    const QString output = base + QString::fromLatin1(t.extension);
    const QString wav = base + QStringLiteral(".wav");
    const CommandLine line = ripCommandLine(o, output, wav);
    EXPECT_TRUE(line.program().startsWith(QStringLiteral("Plugins/"))) << t.entry;
    EXPECT_EQ(line.arguments().count(output), 1) << t.entry;
    if (t.kind == RipKind::WavProgram) {
      EXPECT_EQ(line.arguments().count(wav), 1) << t.entry;
    }
  }
}

// The page's lists: sizes and first entries as the boxes show them.
TEST(RipFormats, ListsAndTargets) {
  ASSERT_EQ(ripTargets().size(), 14u);
  struct Case {
    int target;
    size_t entries;  // 0: ComWav1 keeps what it holds
  };
  const Case cases[] = {{0, 0},  {1, 5}, {2, 13}, {3, 5},   {4, 11},  {5, 9},  {6, 25},
                        {7, 27}, {8, 0}, {9, 19}, {10, 25}, {11, 25}, {12, 0}, {13, 5}};
  for (const Case &c : cases) {
    const RipTarget *t = ripTarget(c.target);
    EXPECT_EQ(t->list.size(), c.entries) << t->entry;
    if (c.entries) {
      EXPECT_EQ(utf8(t->list[0].label), QString::fromUtf8("預設值"));
    }
  }
  EXPECT_EQ(ripBitRates().size(), 19u);
  EXPECT_EQ(ripSampleRates().size(), 10u);
  EXPECT_EQ(ripQualities().size(), 11u);
  EXPECT_EQ(ripSpeeds().size(), 3u);
  EXPECT_EQ(ripTarget(14), nullptr);
  EXPECT_EQ(ripTarget(-1), nullptr);
}

}  // namespace
