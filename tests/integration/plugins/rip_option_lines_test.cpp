// Every command line the CD window's rip page can build, run through the
// Plugins/ program it names as the rip runs it: the WAV stream on standard
// input for the piped targets, the finished WAV file for the others. FFmpeg
// decodes every output.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "cdwindow/ripcommandlines.h"
#include "cdwindow/ripformats.h"
#include "tests/integration/plugins/pluginsupport.h"
#include "tests/support/ripboxes.h"

using namespace plugins_testing;
using namespace varelune::cdwindow;

namespace {

constexpr int kCdRate = 44100;
constexpr double kSeconds = 0.5;

// What FFmpeg calls the stream of each output name; the lossless ones give
// back the samples they were fed.
struct Format {
  const char *codec;
  bool lossless;
};
const std::map<QString, Format> kFormats = {
    {QStringLiteral(".mp3"), {"mp3", false}},       {QStringLiteral(".Ogg"), {"vorbis", false}},
    {QStringLiteral(".Mpc"), {"musepack8", false}}, {QStringLiteral(".Flac"), {"flac", true}},
    {QStringLiteral(".Aac"), {"aac", false}},       {QStringLiteral(".Mp4"), {"aac", false}},
    {QStringLiteral(".M4a"), {"aac", false}},       {QStringLiteral(".Wv"), {"wavpack", false}},
    {QStringLiteral(".Tta"), {"tta", true}},        {QStringLiteral(".Shn"), {"shorten", true}},
};

struct Made {
  QString line;  // as the rip shows it, with the program's messages
  int exitCode = -1;
  testing_support::StreamInfo stream;
  double kbit = 0;  // the file's size over its duration, when asked for
};

const RipTarget &targetAt(int position) {
  return *ripTarget(position);
}

int positionOf(const RipTarget &target) {
  return static_cast<int>(&target - ripTargets().data());
}

QString programOf(const RipOptions &options) {
  return plugin(
      QFileInfo(ripCommandLine(options, QStringLiteral("o"), QStringLiteral("w")).program())
          .fileName());
}

struct Encoded {
  QString line;  // as the rip shows it, with the program's messages
  int exitCode = -1;
  QString output;
};

// Runs the line in `folder` as the rip would, on a WAV named after `name`.
Encoded encode(const RipOptions &options, const QByteArray &wav, const QString &folder,
               const QString &name) {
  const RipTarget &target = targetAt(options.target);
  const QString in = folder + u'/' + name + QStringLiteral(".wav");
  Encoded encoded;
  encoded.output = folder + u'/' + name + QLatin1String(target.extension);
  if (!testing_support::writeFile(in, wav)) return encoded;
  const varelune::CommandLine line = ripCommandLine(options, encoded.output, in);
  const bool piped = target.kind == RipKind::Piped;
  const auto run = runIn(folder, programOf(options), line.arguments(), piped ? wav : QByteArray());
  encoded.line = line.display() + QLatin1Char('\n') + QString::fromUtf8(run.err);
  encoded.exitCode = run.exitCode;
  QFile::remove(in);
  return encoded;
}

double cdSeconds(const QByteArray &pcm) {
  return static_cast<double>(pcm.size()) / (kCdRate * 4);
}

// One line with its output's stream and, when asked for, its bit rate.
Made make(const RipOptions &options, const QByteArray &wav, bool bitRate = false) {
  QTemporaryDir dir;
  const Encoded encoded = encode(options, wav, dir.path(), QString::fromUtf8("音軌 1"));
  Made made;
  made.line = encoded.line;
  made.exitCode = encoded.exitCode;
  made.stream = testing_support::probeStream(encoded.output);
  if (bitRate && made.stream.seconds > 0)
    made.kbit = QFileInfo(encoded.output).size() * 8 / made.stream.seconds / 1000;
  return made;
}

QByteArray cdWav(double seconds, QByteArray *pcm = nullptr) {
  const PcmSpec spec{kCdRate, 2, 16, static_cast<int>(kCdRate * seconds), Signal::Tone};
  const QByteArray samples = makePcm(spec);
  if (pcm) *pcm = samples;
  return makeWav(spec, samples);
}

// The targets whose tracks an outside program makes.
std::vector<int> programTargets() {
  std::vector<int> positions;
  for (const RipTarget &t : ripTargets())
    if (t.commandLine) positions.push_back(positionOf(t));
  return positions;
}

bool programThere(int position) {
  RipOptions options;
  options.target = position;
  return QFileInfo(programOf(options)).isExecutable();
}

// Those of them whose program this platform has.
std::vector<int> runnableTargets() {
  std::vector<int> positions = programTargets();
  std::erase_if(positions, [](int position) { return !programThere(position); });
  return positions;
}

TEST(RipOptionLines, EveryProgramButPacsIsThere) {
  for (int position : programTargets()) {
    // This platform has no PAC encoder; its rip says so (the rip tests).
    EXPECT_EQ(programThere(position),
              QLatin1String(targetAt(position).extension) != QLatin1String(".Pac"))
        << targetAt(position).entry;
  }
}

class EveryEntry : public ::testing::TestWithParam<int> {};

// The line with every box at its first entry, then each entry of each box
// the page enables for the target, the others at their first entries.
TEST_P(EveryEntry, GivesAFileFfmpegDecodes) {
  const RipTarget &target = targetAt(GetParam());
  RipOptions first;
  first.target = GetParam();
  const Format format = kFormats.at(QString::fromLatin1(target.extension));
  QByteArray pcm;
  const QByteArray wav = cdWav(kSeconds, &pcm);
  std::vector<std::pair<QString, RipOptions>> lines = {{QStringLiteral("first entries"), first}};
  for (const bool variable : {false, true}) {
    const RipPanel page = ripPanel(target, variable);
    for (const rip_boxes::Box &box : rip_boxes::boxes(target)) {
      // ComWav0 and the others once, under constant bit rate; ComWav4 under variable.
      const bool maximum = box.enabled == &RipPanel::maximumBitRate;
      if (!(page.*box.enabled) || maximum != variable) continue;
      for (int entry = 0; entry < box.size; ++entry) {
        RipOptions o = first;
        o.variableBitRate = variable;
        o.*box.field = entry;
        // The MP3 ticks ride along.
        o.crc = o.copyright = entry % 2 == 0;
        o.original = entry % 2 == 1;
        lines.emplace_back(QStringLiteral("%1 entry %2").arg(QLatin1String(box.name)).arg(entry),
                           o);
      }
    }
  }
  QTemporaryDir dir;
  std::vector<Encoded> encoded;
  for (const auto &[name, options] : lines) {
    encoded.push_back(encode(options, wav, dir.path(), QString::number(encoded.size())));
    ASSERT_EQ(encoded.back().exitCode, 0) << encoded.back().line.toStdString();
  }
  EXPECT_EQ(testing_support::probeStream(encoded.front().output).codec,
            QLatin1String(format.codec));
  QStringList outputs;
  for (const Encoded &e : encoded) outputs << e.output;
  const QList<QByteArray> decoded = decodeAll(outputs, kCdRate);
  for (size_t i = 0; i < encoded.size(); ++i) {
    SCOPED_TRACE(lines[i].first.toStdString());
    const std::string line = encoded[i].line.toStdString();
    if (format.lossless) {
      EXPECT_EQ(decoded[static_cast<qsizetype>(i)], pcm) << line;
    } else {
      // Encoders pad their last frames (a few of them at the lowest rates);
      // none may lose any of the track.
      const double seconds = cdSeconds(decoded[static_cast<qsizetype>(i)]);
      EXPECT_GE(seconds, kSeconds - 0.02) << line;
      EXPECT_LE(seconds, kSeconds + 0.2) << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rip, EveryEntry, ::testing::ValuesIn(runnableTargets()),
                         [](const auto &info) {
                           return std::string(targetAt(info.param).extension + 1);
                         });

// One entry of ComWav2 gives both of its readers one output rate; the first
// entry and the one that reads "41.1 kHz" keep the CD's 44.1 kHz, every
// other one resamples.
TEST(RipOptionLines, ASampleRateEntryGivesLameAndOggEncOneRate) {
  const QByteArray wav = cdWav(kSeconds);
  int mp3 = -1, ogg = -1;
  for (const RipTarget &t : ripTargets()) {
    if (t.panel.sampleRate && QLatin1String(t.extension) == QLatin1String(".mp3"))
      mp3 = positionOf(t);
    if (t.panel.sampleRate && QLatin1String(t.extension) == QLatin1String(".Ogg"))
      ogg = positionOf(t);
  }
  ASSERT_GE(mp3, 0);
  ASSERT_GE(ogg, 0);
  const auto rates = ripSampleRates();
  QTemporaryDir dir;
  QStringList outputs;
  for (size_t entry = 0; entry < rates.size(); ++entry) {
    RipOptions options;
    options.sampleRate = static_cast<int>(entry);
    for (const int target : {mp3, ogg}) {
      options.target = target;
      const Encoded encoded =
          encode(options, wav, dir.path(), QString::fromUtf8("音軌 %1").arg(outputs.size() + 1));
      ASSERT_EQ(encoded.exitCode, 0) << encoded.line.toStdString();
      outputs << encoded.output;
    }
  }
  const QList<int> made = testing_support::decodedRates(outputs);
  for (size_t entry = 0; entry < rates.size(); ++entry) {
    SCOPED_TRACE(rates[entry].label);
    const int lame = made[qsizetype(2 * entry)];
    const int oggenc = made[qsizetype(2 * entry + 1)];
    EXPECT_GT(lame, 0);
    EXPECT_EQ(lame, oggenc);
    if (entry == 0 || QString::fromUtf8(rates[entry].label) == QStringLiteral("41.1 kHz")) {
      EXPECT_EQ(lame, kCdRate);
    } else {
      EXPECT_NE(lame, kCdRate);
    }
  }
}

// MPEG-1 Layer III, the layer of 32 to 48 kHz streams, has these bit rates
// only; below them LAME resamples to a layer that has the lower ones.
constexpr int kLayer3BitRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

// Each ComWav0 entry "N kbit" makes an N kbit MP3 under constant bit rate
// (the first entry 128 kbit). A rate that the CD's 44.1 kHz stream cannot
// have (144) gives one of its two neighbours.
TEST(RipOptionLines, AnMp3BitRateEntryIsTheStreamsBitRate) {
  const QByteArray wav = cdWav(2.0);
  int mp3 = -1;
  for (const RipTarget &t : ripTargets())
    if (t.panel.modeButtons) mp3 = positionOf(t);
  ASSERT_GE(mp3, 0);
  const auto rates = ripBitRates();
  for (size_t entry = 0; entry < rates.size(); ++entry) {
    const QString label = QString::fromUtf8(rates[entry].label);
    SCOPED_TRACE(label.toStdString());
    const int kbit = entry == 0 ? 128 : label.section(u' ', 0, 0).toInt();
    ASSERT_GT(kbit, 0);
    RipOptions options;
    options.target = mp3;
    options.bitRate = static_cast<int>(entry);
    const Made made = make(options, wav, true);
    ASSERT_EQ(made.exitCode, 0) << made.line.toStdString();
    const auto *above =
        std::upper_bound(std::begin(kLayer3BitRates), std::end(kLayer3BitRates), kbit);
    if (kbit < kLayer3BitRates[0] ||
        std::find(std::begin(kLayer3BitRates), std::end(kLayer3BitRates), kbit) !=
            std::end(kLayer3BitRates)) {
      EXPECT_NEAR(made.kbit, kbit, kbit * 0.05) << made.line.toStdString();
    } else {
      ASSERT_NE(above, std::end(kLayer3BitRates));
      EXPECT_GE(made.kbit, *(above - 1) * 0.95) << made.line.toStdString();
      EXPECT_LE(made.kbit, *above * 1.05) << made.line.toStdString();
    }
  }
}

}  // namespace
