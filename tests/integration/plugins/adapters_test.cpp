// Every Plugins/ name with the command lines the program writes (default
// options and non-default ones from its option lists), run for real; FFmpeg
// decodes each output.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/integration/plugins/pluginsupport.h"

using namespace plugins_testing;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// 44100 * 3 / 2 is exactly 66150 frames, so the tone lasts the 1.5 s that kSeconds states; change
// the two together.
const PcmSpec kInput{44100, 2, 16, 44100 * 3 / 2, Signal::Tone};
constexpr double kSeconds = 1.5;

// One command line as the program writes it for a plugin, and what FFmpeg must find in the file it
// leaves.
struct Line {
  const char *name;
  const char *plugin;
  const char *arguments;  // words separated by blanks; {in} and {out} are paths
  const char *outputName;
  bool piped;  // WAV on standard input
  // The codec name that probeStream must report for the output, such as "musepack8" for MPPEnc.
  const char *codec;
};

// Extensions are written in mixed case ("a.Mp3") on most lines and in lower case on a few.
const Line kLines[] = {
    {"lame_default", "LAME", "- {out} -b 128 -o", "a.Mp3", true, "mp3"},
    {"lame_vbr_joint", "LAME", "- {out} -b 320 -m j -p -c -V 0 -B 320 --resample 48", "a.Mp3", true,
     "mp3"},
    {"lame_rip_options", "LAME", "- {out} -b 64 -m s -h -o -V 0 -B 256 --resample 44.1 -q 2",
     "a.mp3", true, "mp3"},
    {"mppenc_default", "MPPEnc", "--quality 4 --xlevel --overwrite - {out}", "a.Mpc", true,
     "musepack8"},
    {"mppenc_quality_10", "MPPEnc", "--quality 10 --xlevel --overwrite - {out}", "a.Mpc", true,
     "musepack8"},
    {"oggenc_default", "OggEnc", "- -o {out} -q 4 --resample 44100", "a.Ogg", true, "vorbis"},
    {"oggenc_lowest", "OggEnc", "- -o {out} -q -1 --resample 22050", "a.Ogg", true, "vorbis"},
    {"oggenc_highest", "OggEnc", "- -o {out} -q 10 --resample 48000", "a.Ogg", true, "vorbis"},
    {"flac_default", "FLAC", "-V -f -5 - -o {out}", "a.Flac", true, "flac"},
    {"flac_level_8", "FLAC", "-V -f -8 - -o {out}", "a.Flac", true, "flac"},
    {"faac_aac", "FAAC", "-q 128 -o {out} -", "a.Aac", true, "aac"},
    {"faac_m4a", "FAAC", "-w -q 64 -o {out} -", "a.M4a", true, "aac"},
    {"faac_mp4_rip", "FAAC", "-q 500 -o {out} -", "a.Mp4", true, "aac"},
    {"faac_8_kbit", "FAAC", "-q 8 -o {out} -", "a.Aac", true, "aac"},
    {"shortn32", "Shortn32", "- {out}", "a.Shn", true, "shorten"},
    {"wavpack_default", "wavpack", "-h -y {in} {out}", "a.Wv", false, "wavpack"},
    {"wavpack_hybrid_x", "wavpack", "-hb192x -y {in} {out}", "a.Wv", false, "wavpack"},
    {"wavpack_row_21", "wavpack", "-b384x -y {in} {out}", "a.Wv", false, "wavpack"},
    {"wavpack_rip_md5", "wavpack", "-h -m -y {in} {out}", "a.Wv", false, "wavpack"},
    {"wavpack_rip_hybrid", "wavpack", "-hb128 -m -y {in} {out}", "a.Wv", false, "wavpack"},
    {"ttaenc", "TtaEnc", "-e {in} -o {out}", "a.Tta", false, "tta"},
};

// One line per plugin name, for the checks that do not depend on options.
std::vector<Line> representativeLines(bool pipedOnly) {
  // FAAC is named twice, once per container, so there are nine lines for eight plugin names.
  static const QStringList names = {
      QStringLiteral("lame_default"),   QStringLiteral("mppenc_default"),
      QStringLiteral("oggenc_default"), QStringLiteral("flac_default"),
      QStringLiteral("faac_aac"),       QStringLiteral("faac_m4a"),
      QStringLiteral("shortn32"),       QStringLiteral("wavpack_default"),
      QStringLiteral("ttaenc")};
  std::vector<Line> lines;
  // With pipedOnly, wavpack_default and ttaenc drop out because they read a file, which leaves
  // seven lines for PipedLine.
  for (const Line &line : kLines)
    if (names.contains(QString::fromUtf8(line.name)) && (line.piped || !pipedOnly))
      lines.push_back(line);
  return lines;
}

// The paths are put in after splitting on single blanks, so a path with blanks stays one word: "-e
// {in} -o {out}" with in "x y.wav" gives four words.
QStringList expand(const char *arguments, const QString &in, const QString &out) {
  QStringList words = QString::fromUtf8(arguments).split(u' ');
  for (QString &word : words) {
    if (word == QStringLiteral("{in}")) word = in;
    if (word == QStringLiteral("{out}")) word = out;
  }
  return words;
}

// Seconds of audio FFmpeg decodes from a file, at the file's own rate.
double decodedSeconds(const QString &path) {
  const auto info = testing_support::probeStream(path);
  // An unknown rate or channel count gives -1, so EXPECT_NEAR fails instead of dividing by zero.
  if (info.rate <= 0 || info.channels <= 0) return -1;
  // 16-bit PCM takes 2 bytes per sample per channel, so 264600 bytes of stereo at 44100 Hz is
  // 264600 / 176400 = 1.5 s. Using the file's own rate keeps resampled lines such as oggenc_lowest
  // at 1.5 s.
  return decodePcm(path, 16).size() / (2.0 * info.channels * info.rate);
}

// Runs a line in `folder` with the input WAV at `in` (written there first).
testing_support::ProcessOutput runLine(const Line &line, const QString &folder, const QString &in,
                                       const QString &out) {
  const QByteArray wav = makeWav(kInput, makePcm(kInput));
  // absoluteFilePath places a relative `in` inside folder, while the program gets `in` exactly as
  // given and resolves it from folder, its working directory.
  if (!line.piped) writeFile(QDir(folder).absoluteFilePath(in), wav);
  return runIn(folder, plugin(QString::fromUtf8(line.plugin)), expand(line.arguments, in, out),
               line.piped ? wav : QByteArray());
}

// Runs every line in kLines, so each option set is checked on its own.
class DesignedLine : public ::testing::TestWithParam<Line> {};

TEST_P(DesignedLine, WritesAFileThatFfmpegDecodesToTheInputsDuration) {
  const Line &line = GetParam();
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in.wav"));
  const QString out = dir.filePath(QString::fromUtf8(line.outputName));
  const auto run = runLine(line, dir.path(), in, out);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(testing_support::probeStream(out).codec, QString::fromUtf8(line.codec));
  // The decoded length must come within 0.1 s of the input's either way.
  EXPECT_NEAR(decodedSeconds(out), kSeconds, 0.1);
  // Only the output, plus the input file for lines that read one, may remain in the folder.
  QStringList keep{QFileInfo(out).fileName()};
  if (!line.piped) keep << QStringLiteral("in.wav");
  EXPECT_EQ(leftovers(dir.path(), keep), QStringList());
}

// Names with blanks, quotes, a command substitution, a separator and a
// leading "-", given relative to the current folder as well: each reaches
// the real program as one path and runs nothing.
class RepresentativeLine : public ::testing::TestWithParam<Line> {};

TEST_P(RepresentativeLine, HostilePathsAreOnePathEach) {
  const Line &line = GetParam();
  QTemporaryDir dir;
  // If any word passed through a shell, a PWNED file would appear; the last check finds that the
  // outer folder holds nothing but this one.
  const QString hostile = QStringLiteral("dir 'q' \"dq\" $(touch PWNED); `touch PWNED2`");
  ASSERT_TRUE(QDir(dir.path()).mkdir(hostile));
  const QString folder = dir.filePath(hostile);
  const QString suffix = QFileInfo(QString::fromUtf8(line.outputName)).suffix();
  // Both names start with "-" and are relative, so they go to the program as given, resolved from
  // folder.
  const QString in = QStringLiteral("-in $(touch PWNED) ;x.wav");
  const QString out = QStringLiteral("-out 'a' \"b\"; $(touch PWNED).") + suffix;
  const auto run = runLine(line, folder, in, out);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_NEAR(decodedSeconds(QDir(folder).absoluteFilePath(out)), kSeconds, 0.1);
  QStringList keep{out};
  if (!line.piped) keep << in;
  EXPECT_EQ(leftovers(folder, keep), QStringList());
  // Catches files that a substituted command would create one level up.
  EXPECT_EQ(leftovers(dir.path(), {hostile}), QStringList());
}

// Every process an encode starts is reaped by the one that started it. This
// test takes the orphans of its children (a subreaper): an adapter that left
// its output's guard to the parent of last resort would hand it to us.
TEST_P(RepresentativeLine, LeavesNoProcessForAnotherToReap) {
  const Line &line = GetParam();
  QTemporaryDir dir;
  // As subreaper, this process adopts any descendant whose parent exits first, so a stray process
  // becomes our child.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const auto run =
      runLine(line, dir.path(), QStringLiteral("in.wav"), QString::fromUtf8(line.outputName));
  // runIn has already waited for the adapter, so any child still listed here is an orphan handed
  // to us.
  QList<qint64> orphans = childrenOf(getpid());
  // They are reaped before any assertion, so a failing line leaves no zombie for later tests.
  for (qint64 orphan : orphans) waitpid(static_cast<pid_t>(orphan), nullptr, 0);
  // Turned off again so that later tests in this process keep the ordinary parent of last resort.
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(orphans, QList<qint64>());
}

// A piped encoder reads a stream of unknown length (sizes 0xFFFFFFFF) to its
// end, and a feed stopped early (the header promised more) is a normal end
// whose partial output is kept.
class PipedLine : public ::testing::TestWithParam<Line> {};

TEST_P(PipedLine, UnknownLengthAndStoppedFeedsEndNormally) {
  const Line &line = GetParam();
  const QByteArray pcm = makePcm(kInput);
  struct Feed {
    const char *name;
    QByteArray bytes;
    double seconds;
  };
  // "stopped" is the 44-byte header plus 44100 * 4 / 2 = 88200 bytes; stereo 16-bit runs at 176400
  // bytes/s, so this is 0.5 s.
  const Feed feeds[] = {{"unknown length", makeWav(kInput, pcm, true), kSeconds},
                        {"stopped", makeWav(kInput, pcm).left(44 + 44100 * 4 / 2), 0.5}};
  for (const Feed &feed : feeds) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QString::fromUtf8(line.outputName));
    // Piped lines have no {in}, so the empty path is never used.
    const auto run = runIn(dir.path(), plugin(QString::fromUtf8(line.plugin)),
                           expand(line.arguments, {}, out), feed.bytes);
    ASSERT_EQ(run.exitCode, 0) << feed.name << ": " << run.err.toStdString();
    EXPECT_NEAR(decodedSeconds(out), feed.seconds, 0.1) << feed.name;
  }
}

std::string lineName(const ::testing::TestParamInfo<Line> &info) {
  return info.param.name;
}

// The same lineName names the instances of all three suites, so each case reads as its line's
// name.
INSTANTIATE_TEST_SUITE_P(Plugins, DesignedLine, ::testing::ValuesIn(kLines), lineName);
INSTANTIATE_TEST_SUITE_P(Plugins, RepresentativeLine,
                         ::testing::ValuesIn(representativeLines(false)), lineName);
INSTANTIATE_TEST_SUITE_P(Plugins, PipedLine, ::testing::ValuesIn(representativeLines(true)),
                         lineName);

// FAAC writes ADTS unless the line asks for MP4 (-w) or names an MP4 file.
TEST(Faac, ContainerFollowsTheSwitchOrTheName) {
  // A single folder serves all rows; each row writes its own file name.
  QTemporaryDir dir;
  struct Row {
    const char *arguments;
    const char *name;
    const char *format;
  };
  // The format strings are ffprobe's format_name values. Row d has no -w and still expects MP4
  // because of its .M4a name.
  const Row rows[] = {{"-q 128 -o {out} -", "a.Aac", "aac"},
                      {"-w -q 128 -o {out} -", "b.M4a", "mov,mp4,m4a,3gp,3g2,mj2"},
                      {"-w -q 128 -o {out} -", "c.mp4", "mov,mp4,m4a,3gp,3g2,mj2"},
                      {"-q 128 -o {out} -", "d.M4a", "mov,mp4,m4a,3gp,3g2,mj2"}};
  for (const Row &row : rows) {
    const QString out = dir.filePath(QString::fromUtf8(row.name));
    // A Line built on the spot lets runLine feed the WAV on standard input, as with kLines.
    const Line line{row.name, "FAAC", row.arguments, row.name, true, "aac"};
    ASSERT_EQ(runLine(line, dir.path(), {}, out).exitCode, 0) << row.name;
    const auto probe =
        testing_support::run(QStringLiteral("ffprobe"),
                             {QStringLiteral("-v"), QStringLiteral("error"),
                              QStringLiteral("-show_entries"), QStringLiteral("format=format_name"),
                              QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), out});
    // trimmed() removes the newline that ffprobe prints after the value.
    EXPECT_EQ(QString::fromUtf8(probe.out).trimmed(), QString::fromUtf8(row.format)) << row.name;
  }
}

// Each entry encodes with one plugin and then decodes the result with the decode plugin.
struct Decoder {
  const char *name;
  const char *encodePlugin;
  const char *encodeArguments;
  const char *encodedName;
  bool piped;
  const char *decodePlugin;
  const char *decodeArguments;
};

// Only Shortn32 encodes from a pipe; the other two read the WAV file at {in}.
const Decoder kDecoders[] = {
    {"wvunpack", "wavpack", "-h -y {in} {out}", "s.Wv", false, "wvunpack", "-y {in} {out}"},
    {"ttaenc_d", "TtaEnc", "-e {in} -o {out}", "s.Tta", false, "TtaEnc", "-d {in} -o {out}"},
    {"shortn32_x", "Shortn32", "- {out}", "s.Shn", true, "Shortn32", "-x {in} {out}"},
};

class OutsideDecoder : public ::testing::TestWithParam<Decoder> {};

// The decoders of the outside-decoded sources restore the very samples.
TEST_P(OutsideDecoder, RestoresTheWav) {
  const Decoder &decoder = GetParam();
  // Odd frame counts, a mono 8-bit input and a 22050 Hz rate all have to come back exactly.
  for (const PcmSpec &spec :
       {PcmSpec{44100, 2, 16, 30001, Signal::Noise}, PcmSpec{22050, 1, 8, 9999, Signal::Tone}}) {
    QTemporaryDir dir;
    const QByteArray pcm = makePcm(spec);
    const QString source = dir.filePath(QStringLiteral("s.wav"));
    const QString encoded = dir.filePath(QString::fromUtf8(decoder.encodedName));
    // The restored name starts with "-" and holds a blank, so the decoders also get a path that
    // could be taken as an option.
    const QString restored = dir.filePath(QStringLiteral("-restored s.Wav"));
    ASSERT_TRUE(writeFile(source, makeWav(spec, pcm)));
    ASSERT_EQ(runIn(dir.path(), plugin(QString::fromUtf8(decoder.encodePlugin)),
                    expand(decoder.encodeArguments, source, encoded),
                    decoder.piped ? makeWav(spec, pcm) : QByteArray())
                  .exitCode,
              0);
    const auto run = runIn(dir.path(), plugin(QString::fromUtf8(decoder.decodePlugin)),
                           expand(decoder.decodeArguments, encoded, restored));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray wav = readFile(restored);
    // The data chunk must match the original PCM byte for byte.
    EXPECT_TRUE(wavData(wav) == pcm) << decoder.name << " " << spec.bits;
    // The RIFF size at offset 4 must equal the file's length minus 8, so the header agrees with
    // what was actually written.
    EXPECT_EQ(le32(wav, 4), quint32(wav.size() - 8));
  }
}

// Each case is named after its Decoder entry.
INSTANTIATE_TEST_SUITE_P(Plugins, OutsideDecoder, ::testing::ValuesIn(kDecoders),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
