#include <gtest/gtest.h>

#include <vector>

#include "cdwindow/ripcommandlines.h"
#include "cdwindow/ripformats.h"
#include "encoding/formattables.h"
#include "tests/support/ripboxes.h"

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

// The switches of an entry as the line shows them: each brings its space.
QString switches(const char *arguments) {
  const QString text = QString::fromUtf8(arguments);
  return text.isEmpty() ? QString() : QLatin1Char(' ') + text;
}

// The designed template of every target with a list; %s is what the chosen
// entry of its own list sends, %o the quoted output, %w the quoted WAV file.
// Every other box stays at its first entry.
TEST(RipCommandLines, EveryEntryOfTheTargetsListInItsTemplate) {
  const struct {
    int target;
    const char *pattern;
  } cases[] = {
      {1, "Plugins/LAME - %o -b 128%s -o"}, {2, "Plugins/OggEnc - -o %o%s --resample 44100"},
      {4, "Plugins/MPPEnc%s - %o"},         {5, "Plugins/FLAC%s - -o %o"},
      {6, "Plugins/FAAC%s %o -"},           {7, "Plugins/wavpack%s %w %o"},
      {10, "Plugins/FAAC%s %o -"},          {11, "Plugins/FAAC%s %o -"},
      {13, "Plugins/lpac%s %w %o"},
  };
  for (const auto &c : cases) {
    const RipTarget *t = ripTarget(c.target);
    ASSERT_FALSE(t->list.empty()) << t->entry;
    const QString output = kBase + QString::fromLatin1(t->extension);
    for (size_t i = 0; i < t->list.size(); ++i) {
      QString expected = QString::fromUtf8(c.pattern);
      expected.replace(QStringLiteral("%o"), q(output));
      expected.replace(QStringLiteral("%w"), q(kBase + QStringLiteral(".wav")));
      expected.replace(QStringLiteral("%s"), switches(t->list[i].arguments));
      EXPECT_EQ(lineFor(target(c.target, static_cast<int>(i))), expected)
          << t->entry << " entry " << utf8(t->list[i].label).toStdString();
    }
  }
}

// The page enables exactly what the target's line reads: a box it leaves
// disabled changes nothing, and each box it enables changes the line at
// some entry (both for constant and variable bit rate).
TEST(RipCommandLines, TheLineReadsWhatThePageEnables) {
  for (const RipTarget &t : ripTargets()) {
    if (!t.commandLine) continue;
    const int position = static_cast<int>(&t - ripTargets().data());
    for (const bool variable : {false, true}) {
      SCOPED_TRACE(std::string(t.entry) + (variable ? ", VBR" : ", CBR"));
      const RipPanel page = ripPanel(t, variable);
      RipOptions base = target(position);
      base.variableBitRate = variable;
      const QString baseLine = lineFor(base);
      for (const rip_boxes::Box &box : rip_boxes::boxes(t)) {
        int changes = 0;
        for (int entry = 0; entry < box.size; ++entry) {
          RipOptions o = base;
          o.*box.field = entry;
          if (lineFor(o) != baseLine) ++changes;
        }
        if (page.*box.enabled) {
          EXPECT_GT(changes, 0) << box.name << " is enabled and read by no entry";
        } else {
          EXPECT_EQ(changes, 0) << box.name << " is disabled and changes the line";
        }
      }
      for (const rip_boxes::Tick &tick : rip_boxes::ticks()) {
        RipOptions o = base;
        o.*tick.field = true;
        EXPECT_EQ(lineFor(o) != baseLine, page.mp3Flags) << tick.name;
      }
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

// The WMA box's entry "N kbit" gives the encoder N kbit; APE and PAC read
// one entry alike: lpac's -N and the APE level (N - 1) x 1000.
TEST(RipCommandLines, InProcessSettingsFollowTheirEntries) {
  const RipOptionList wma = ripWmaBitRates();
  ASSERT_FALSE(wma.empty());
  EXPECT_EQ(ripWmaBitRate(target(kWmaTarget, 0)), 128000);  // "預設值"
  for (size_t i = 1; i < wma.size(); ++i) {
    const QString label = utf8(wma[i].label);
    ASSERT_TRUE(label.endsWith(QStringLiteral(" kbit"))) << label.toStdString();
    EXPECT_EQ(ripWmaBitRate(target(kWmaTarget, static_cast<int>(i))),
              label.chopped(5).toInt() * 1000)
        << label.toStdString();
  }
  EXPECT_EQ(ripWmaBitRate(target(kWmaTarget, static_cast<int>(wma.size()))), 128000);

  const RipOptionList ape = ripApeLevels();
  ASSERT_EQ(ripTarget(3)->list.data(), ape.data());
  ASSERT_EQ(ripTarget(13)->list.data(), ape.data());
  for (size_t i = 0; i < ape.size(); ++i) {
    const int lpac = -QString::fromUtf8(ape[i].arguments).toInt();
    EXPECT_EQ(ripApeLevel(target(3, static_cast<int>(i))), (lpac - 1) * 1000)
        << utf8(ape[i].label).toStdString();
  }
  EXPECT_EQ(ripApeLevel(target(3, static_cast<int>(ape.size()))), 2000);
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
