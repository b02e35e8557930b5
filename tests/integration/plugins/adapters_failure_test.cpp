// What the Plugins/ names refuse, and what a failure of the real program
// leaves: nothing new, and an older output untouched.
#include <signal.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "tests/integration/plugins/pluginsupport.h"
#include "tests/support/smalldisk.h"

using namespace plugins_testing;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

QStringList words(const std::vector<const char *> &list) {
  QStringList out;
  for (const char *word : list) out << QString::fromUtf8(word);
  return out;
}

struct Refused {
  const char *plugin;
  std::vector<const char *> arguments;
};

// Lines outside the program's forms: wrong order, unknown switches, values
// that no option list sends, missing or extra paths.
const Refused kRefused[] = {
    {"LAME", {}},
    {"LAME", {"out.mp3", "-"}},
    {"LAME", {"-", "out.mp3", "-b", "999"}},
    {"LAME", {"-", "out.mp3", "--preset", "extreme"}},
    {"LAME", {"-", "out.mp3", "-b", "128", "-b", "128"}},
    {"LAME", {"-", "out.mp3", "-m"}},
    {"MPPEnc", {"-", "out.mpc", "--quality", "4"}},
    {"MPPEnc", {"--quality", "11", "-", "out.mpc"}},
    {"MPPEnc", {"--deleteinput", "-", "out.mpc"}},
    {"MPPEnc", {"--quality", "4", "in.wav", "out.mpc"}},
    {"FAAC", {"-q", "128", "-o", "out.aac"}},
    {"FAAC", {"-q", "100", "-o", "out.aac", "-"}},
    {"FAAC", {"-o", "out.aac", "-q", "128", "-"}},
    {"FAAC", {"-q", "128", "-o", "out.aac", "-", "extra"}},
    {"TtaEnc", {"-e", "in.wav", "out.tta"}},
    {"TtaEnc", {"-x", "in.wav", "-o", "out.tta"}},
    {"TtaEnc", {"-e", "in.wav", "-o"}},
    {"wavpack", {"-h", "in.wav", "out.wv"}},
    {"wavpack", {"-hb100", "-y", "in.wav", "out.wv"}},
    {"wavpack", {"-h", "-y", "in.wav", "-o", "out.wv"}},
    {"wavpack", {"-h", "-y", "in.wav"}},
    {"wavpack", {"-h", "-y", "-d", "in.wav", "out.wv"}},
    {"wvunpack", {"in.wv", "out.wav"}},
    {"wvunpack", {"-y", "in.wv", "-o", "out.wav"}},
    {"wvunpack", {"-y", "-m", "in.wv", "out.wav"}},
};

TEST(PluginCommandLines, OthersAreRefusedWithUsage) {
  for (const Refused &line : kRefused) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("in.wav")),
              makeWav({}, makePcm({44100, 2, 16, 1000, Signal::Tone})));
    const QString name = QString::fromUtf8(line.plugin);
    const auto run = runIn(dir.path(), plugin(name), words(line.arguments),
                           makeWav({}, makePcm({44100, 2, 16, 1000, Signal::Tone})));
    const std::string shown = QString(name + u' ' + words(line.arguments).join(u' ')).toStdString();
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_TRUE(run.err.contains("usage")) << shown;
    EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("in.wav")}), QStringList()) << shown;
  }
}

struct Failing {
  const char *name;
  const char *plugin;
  std::vector<const char *> arguments;  // "in" names the input file
  const char *output;
  QByteArray input;  // the file "in", also fed on standard input
};

const QByteArray kNotAudio("these bytes are not audio of any kind, just some text\n");

QByteArray slowRateWav() {
  const PcmSpec spec{22050, 2, 16, 2000, Signal::Tone};
  return makeWav(spec, makePcm(spec));
}

// A WAV of 32-bit samples with every bit in use: PCM (tag 1) or float (3).
QByteArray deepWav(quint16 formatTag) {
  const quint32 frames = 4410, channels = 2, rate = 44100, bytes = frames * channels * 4;
  QByteArray wav;
  const auto put16 = [&](quint16 v) { wav.append(char(v & 0xff)).append(char(v >> 8)); };
  const auto put32 = [&](quint32 v) {
    put16(quint16(v & 0xffff));
    put16(quint16(v >> 16));
  };
  wav.append("RIFF");
  put32(36 + bytes);
  wav.append("WAVEfmt ");
  put32(16);
  put16(formatTag);
  put16(channels);
  put32(rate);
  put32(rate * channels * 4);
  put16(channels * 4);
  put16(32);
  wav.append("data");
  put32(bytes);
  for (quint32 i = 0; i < frames * channels; ++i) {
    if (formatTag == 3) {
      const float sample = 0.25f * float(i % 97) / 97.0f;
      quint32 raw = 0;
      std::memcpy(&raw, &sample, 4);
      put32(raw);
    } else {
      put32(0x01234567u * (i + 1));  // low bits set: a cut would show
    }
  }
  return wav;
}

// A real program that fails: its status is passed on, no output is left,
// and the older file of that name is untouched.
const Failing kFailing[] = {
    {"wavpack_not_wav", "wavpack", {"-h", "-y", "in", "out.Wv"}, "out.Wv", kNotAudio},
    {"wvunpack_not_wv", "wvunpack", {"-y", "in", "out.Wav"}, "out.Wav", kNotAudio},
    {"ttaenc_not_wav", "TtaEnc", {"-e", "in", "-o", "out.Tta"}, "out.Tta", kNotAudio},
    {"ttaenc_d_not_tta", "TtaEnc", {"-d", "in", "-o", "out.Wav"}, "out.Wav", kNotAudio},
    // TTA holds 24 bits: deeper or float samples are refused, never cut.
    {"ttaenc_32_bit", "TtaEnc", {"-e", "in", "-o", "out.Tta"}, "out.Tta", deepWav(1)},
    {"ttaenc_float", "TtaEnc", {"-e", "in", "-o", "out.Tta"}, "out.Tta", deepWav(3)},
    {"faac_not_wav", "FAAC", {"-q", "128", "-o", "out.Aac", "-"}, "out.Aac", kNotAudio},
    // mpcenc takes 32, 37.8, 44.1 and 48 kHz only.
    {"mppenc_22050",
     "MPPEnc",
     {"--quality", "4", "--xlevel", "--overwrite", "-", "out.Mpc"},
     "out.Mpc",
     slowRateWav()},
    {"shortn32_x_not_shn", "Shortn32", {"-x", "in", "out.Wav"}, "out.Wav", kNotAudio},
};

class RealProgramFails : public ::testing::TestWithParam<Failing> {};

TEST_P(RealProgramFails, LeavesNoOutputAndKeepsTheOlderFile) {
  const Failing &failing = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("in")), failing.input));
  const QString older = QString::fromUtf8(failing.output);
  ASSERT_TRUE(writeFile(dir.filePath(older), "older output"));
  const auto run = runIn(dir.path(), plugin(QString::fromUtf8(failing.plugin)),
                         words(failing.arguments), failing.input);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(readFile(dir.filePath(older)) == "older output");
  EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("in"), older}), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Plugins, RealProgramFails, ::testing::ValuesIn(kFailing),
                         [](const auto &info) { return std::string(info.param.name); });

// A decoder asked to write over its own source (a.wV named as its own WAV)
// refuses and the source stays.
TEST(PluginDecoders, NeverWriteOverTheirInput) {
  const QList<QStringList> lines = {
      {QStringLiteral("wvunpack"), QStringLiteral("-y"), QStringLiteral("a.wV"),
       QStringLiteral("a.wV")},
      {QStringLiteral("TtaEnc"), QStringLiteral("-d"), QStringLiteral("a.wV"), QStringLiteral("-o"),
       QStringLiteral("./a.wV")},
      {QStringLiteral("Shortn32"), QStringLiteral("-x"), QStringLiteral("a.wV"),
       QStringLiteral("a.wV")}};
  for (QStringList line : lines) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("a.wV")), "the user's own file"));
    const QString name = line.takeFirst();
    const auto run = runIn(dir.path(), plugin(name), line);
    EXPECT_EQ(run.exitCode, 1) << name.toStdString();
    EXPECT_TRUE(run.err.contains("input")) << name.toStdString();
    EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("a.wV"))) == "the user's own file");
    EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("a.wV")}), QStringList());
  }
}

// What stands under each name: one of our adapters, or nothing for the
// closed formats.
TEST(PluginsFolder, HoldsEachNameOfTheProgram) {
  for (const char *adapter :
       {"LAME", "OggEnc", "FLAC", "MPPEnc", "FAAC", "TtaEnc", "wavpack", "wvunpack", "Shortn32"}) {
    const QFileInfo info(plugin(QString::fromUtf8(adapter)));
    EXPECT_TRUE(info.isExecutable() && !info.isSymLink()) << adapter;
  }
  for (const char *closed : {"ofr", "lpac"})
    EXPECT_FALSE(QFileInfo::exists(plugin(QString::fromUtf8(closed)))) << closed;
}

bool running(qint64 pid) {
  const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
  return !stat.isEmpty() && stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}

struct Killed {
  const char *name;
  const char *plugin;
  std::vector<const char *> arguments;
  int signal;
  int children;  // the output's guard, and the real encoder if there is one
};

// Piped encodes ended in the middle, as a stop or a crash of the program
// would end them: the real encoder goes too, and no temporary file stays.
const Killed kKilled[] = {
    {"lame_term", "LAME", {"-", "out.mp3"}, SIGTERM, 2},
    {"lame_kill", "LAME", {"-", "out.mp3"}, SIGKILL, 2},
    {"faac_kill", "FAAC", {"-q", "128", "-o", "out.aac", "-"}, SIGKILL, 2},
    {"mppenc_kill", "MPPEnc", {"--quality", "4", "-", "out.mpc"}, SIGKILL, 2},
    {"shortn32_kill", "Shortn32", {"-", "out.shn"}, SIGKILL, 1},
};

class KilledAdapter : public ::testing::TestWithParam<Killed> {};

TEST_P(KilledAdapter, EndsItsEncoderAndRemovesItsTemporaryFile) {
  const Killed &killed = GetParam();
  QTemporaryDir dir;
  QProcess adapter;
  adapter.setWorkingDirectory(dir.path());
  adapter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  adapter.start(plugin(QString::fromUtf8(killed.plugin)), words(killed.arguments));
  ASSERT_TRUE(adapter.waitForStarted(30000));
  // An endless stream: the header says "read to the end".
  const PcmSpec spec{44100, 2, 16, 44100, Signal::Noise};
  adapter.write(makeWav(spec, makePcm(spec), true));
  QDeadlineTimer deadline(60000);
  // In the middle: the output reserved, its guard and the encoder started.
  while ((leftovers(dir.path()).isEmpty() ||
          childrenOf(adapter.processId()).size() < killed.children) &&
         !deadline.hasExpired()) {
    adapter.write(makePcm(spec));
    adapter.waitForBytesWritten(1000);
  }
  // The temporary: none of these adapters asks its program for a suffix.
  const QStringList reserved = leftovers(dir.path());
  ASSERT_EQ(reserved.size(), 1);
  for (const QString &name : reserved)
    EXPECT_TRUE(name.startsWith(QStringLiteral(".vl-"))) << name.toStdString();
  const QList<qint64> encoders = childrenOf(adapter.processId());

  ::kill(static_cast<pid_t>(adapter.processId()), killed.signal);
  ASSERT_TRUE(adapter.waitForFinished(30000));
  deadline = QDeadlineTimer(60000);
  auto anyRunning = [&] { return std::any_of(encoders.begin(), encoders.end(), running); };
  while ((anyRunning() || !leftovers(dir.path()).isEmpty()) && !deadline.hasExpired())
    QThread::msleep(50);
  EXPECT_FALSE(anyRunning());
  EXPECT_EQ(leftovers(dir.path()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Plugins, KilledAdapter, ::testing::ValuesIn(kKilled),
                         [](const auto &info) { return std::string(info.param.name); });

// A final name that the file system just takes (82 CJK characters and an
// extension: 251 bytes) is written: the temporary name never lengthens it.
TEST(PluginOutputs, LongestNamesAreWritten) {
  QString name(82, QChar(0x97F3));
  const QByteArray wav = makeWav({}, makePcm({44100, 2, 16, 4410, Signal::Tone}));
  struct Line {
    const char *plugin;
    std::vector<const char *> before, after;
    const char *extension;
  };
  const Line lines[] = {{"LAME", {"-"}, {}, ".mp3"},
                        {"wavpack", {"-h", "-y", "in.wav"}, {}, ".wv"},
                        {"MPPEnc", {"--quality", "4", "-"}, {}, ".mpc"},
                        {"Shortn32", {"-"}, {}, ".shn"}};
  for (const Line &line : lines) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("in.wav")), wav));
    const QString output = name + QString::fromUtf8(line.extension);
    ASSERT_LE(output.toUtf8().size(), 255);
    QStringList arguments = words(line.before);
    arguments << output << words(line.after);
    const auto run = runIn(dir.path(), plugin(QString::fromUtf8(line.plugin)), arguments, wav);
    EXPECT_EQ(run.exitCode, 0) << line.plugin << ": " << run.err.toStdString();
    EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("in.wav")}), QStringList{output})
        << line.plugin;
  }
}

}  // namespace

namespace {

// Before any thread starts: the small disks are mounted where only this
// program and what it runs see them.
[[maybe_unused]] const bool kOwnMounts = testing_support::enterPrivateMounts();

enum class Full { SmallDisk, SizeLimit };

struct FullDisk {
  const char *name;
  const char *plugin;
  // "OUT" starts the output's name on the full disk; "in.wav", "in.tta",
  // "in.shn" and "in.wv" are there to read.
  std::vector<const char *> arguments;
  bool wavOnInput;
};

// Every adapter with an output that does not fit: whatever its real program
// does then (some exit with 0 over a cut file, some report it only on
// standard error), the adapter fails and keeps nothing.
const FullDisk kFullDisk[] = {
    {"lame", "LAME", {"-", "OUT.mp3"}, true},
    {"oggenc", "OggEnc", {"-", "-o", "OUT.ogg"}, true},
    {"flac", "FLAC", {"-", "-o", "OUT.flac"}, true},
    {"mppenc", "MPPEnc", {"--quality", "4", "--xlevel", "--overwrite", "-", "OUT.mpc"}, true},
    {"faac_adts", "FAAC", {"-q", "128", "-o", "OUT.aac", "-"}, true},
    {"faac_mp4", "FAAC", {"-w", "-q", "128", "-o", "OUT.m4a", "-"}, true},
    {"ttaenc_encode", "TtaEnc", {"-e", "in.wav", "-o", "OUT.tta"}, false},
    {"ttaenc_decode", "TtaEnc", {"-d", "in.tta", "-o", "OUT.wav"}, false},
    {"wavpack", "wavpack", {"-h", "-y", "in.wav", "OUT.wv"}, false},
    {"wvunpack", "wvunpack", {"-y", "in.wv", "OUT.wav"}, false},
    {"shortn32_encode", "Shortn32", {"-", "OUT.shn"}, true},
    {"shortn32_decode", "Shortn32", {"-x", "in.shn", "OUT.wav"}, false},
};

void PrintTo(const FullDisk &c, std::ostream *out) {
  *out << c.name;
}

using FullCase = std::tuple<FullDisk, Full, bool>;

class FullDiskAdapter : public ::testing::TestWithParam<FullCase> {
 protected:
  // Noise long enough that no output of it fits: 160 s.
  static void SetUpTestSuite() {
    inputs = new QTemporaryDir;
    const PcmSpec spec{44100, 2, 16, 44100 * 160, Signal::Noise};
    wav = new QByteArray(makeWav(spec, makePcm(spec)));
    const QString folder = inputs->path();
    ASSERT_TRUE(writeFile(inputs->filePath(QStringLiteral("in.wav")), *wav));
    ASSERT_EQ(runIn(folder, QStringLiteral("ffmpeg"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                     QStringLiteral("in.wav"), QStringLiteral("-c:a"), QStringLiteral("tta"),
                     QStringLiteral("in.tta")})
                  .exitCode,
              0);
    ASSERT_EQ(runIn(folder, QStringLiteral("wavpack"),
                    {QStringLiteral("-q"), QStringLiteral("-y"), QStringLiteral("in.wav"),
                     QStringLiteral("-o"), QStringLiteral("in.wv")})
                  .exitCode,
              0);
    ASSERT_EQ(runIn(folder, plugin(QStringLiteral("Shortn32")),
                    {QStringLiteral("-"), QStringLiteral("in.shn")}, *wav)
                  .exitCode,
              0);
  }
  static void TearDownTestSuite() {
    delete wav;
    delete inputs;
  }
  static QTemporaryDir *inputs;
  static QByteArray *wav;
};

QTemporaryDir *FullDiskAdapter::inputs = nullptr;
QByteArray *FullDiskAdapter::wav = nullptr;

TEST_P(FullDiskAdapter, FailsAndKeepsTheOlderFileOrNothing) {
  const auto &[c, full, olderThere] = GetParam();
  QTemporaryDir scratch;
  const QString disk = scratch.filePath(QStringLiteral("disk"));
  std::optional<testing_support::SmallDisk> small;
  if (full == Full::SmallDisk) {
    small.emplace(disk, 1536 * 1024);
    if (!small->mounted()) GTEST_SKIP() << small->why().toStdString();
  } else {
    ASSERT_TRUE(QDir().mkpath(disk));
  }
  QStringList arguments;
  QString output;
  for (const char *word : c.arguments) {
    QString argument = QString::fromUtf8(word);
    if (argument.startsWith(QLatin1String("OUT")))
      argument = output = disk + QStringLiteral("/out") + argument.mid(3);
    arguments << argument;
  }
  const QByteArray older("an older output of the same name\n");
  if (olderThere) {
    ASSERT_TRUE(writeFile(output, older));
  }

  QProcess adapter;
  adapter.setWorkingDirectory(inputs->path());
  adapter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (full == Full::SizeLimit) {
    // A limit far below the output's size, for the adapter and what it runs.
    adapter.setChildProcessModifier([] {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 200000;
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
  }
  adapter.start(plugin(QString::fromUtf8(c.plugin)), arguments);
  ASSERT_TRUE(adapter.waitForStarted(30000));
  if (c.wavOnInput) adapter.write(*wav);
  adapter.closeWriteChannel();
  ASSERT_TRUE(adapter.waitForFinished(120000));
  EXPECT_EQ(adapter.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(adapter.exitCode(), 0);
  if (olderThere) {
    EXPECT_EQ(readFile(output), older);
    EXPECT_EQ(leftovers(disk), QStringList{QFileInfo(output).fileName()});
  } else {
    EXPECT_EQ(leftovers(disk), QStringList());
  }
}

std::string fullCaseName(const ::testing::TestParamInfo<FullCase> &info) {
  const auto &[c, full, olderThere] = info.param;
  return std::string(c.name) + (full == Full::SmallDisk ? "_SmallDisk" : "_SizeLimit") +
         (olderThere ? "_OverOlder" : "_NoOlder");
}

INSTANTIATE_TEST_SUITE_P(Plugins, FullDiskAdapter,
                         ::testing::Combine(::testing::ValuesIn(kFullDisk),
                                            ::testing::Values(Full::SmallDisk, Full::SizeLimit),
                                            ::testing::Bool()),
                         fullCaseName);

}  // namespace

namespace {

struct LittleRoom {
  const char *name;
  const char *plugin;
  // "OUT" names the output; "in.wav" and "in.wv" are there to read.
  std::vector<const char *> arguments;
  bool wavOnInput;
};

// The programs that write their output by name.
const LittleRoom kLittleRoom[] = {
    {"flac", "FLAC", {"-", "-o", "OUT.flac"}, true},
    {"lame", "LAME", {"-", "OUT.mp3"}, true},
    {"wavpack", "wavpack", {"-h", "-y", "in.wav", "OUT.wv"}, false},
    {"wvunpack", "wvunpack", {"-y", "in.wv", "OUT.wav"}, false},
};

void PrintTo(const LittleRoom &c, std::ostream *out) {
  *out << c.name;
}

qint64 freeBytes(const QString &folder) {
  struct statvfs disk {};
  if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0) return -1;
  return static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize);
}

// How much room the disk has for the output: some to spare (16 KiB, as a
// 1.4 MB FLAC on a 1.5 MB disk leaves), just enough (not one free page after
// it), or one page too little.
enum class Room { Spare, Exact, PageShort };

using LittleRoomCase = std::tuple<LittleRoom, Room>;

class LittleRoomSmallDisk : public ::testing::TestWithParam<LittleRoomCase> {};

// A whole output is kept however little room it leaves, byte for byte what
// the same run writes on a roomy disk; one that did not fit is never kept,
// also where its program exits with 0 over it.
TEST_P(LittleRoomSmallDisk, AWholeOutputIsKeptACutOneNever) {
  const auto &[c, room] = GetParam();
  QTemporaryDir inputs, scratch;
  const PcmSpec spec{44100, 2, 16, 44100 * 4, Signal::Noise};
  const QByteArray wav = makeWav(spec, makePcm(spec));
  ASSERT_TRUE(writeFile(inputs.filePath(QStringLiteral("in.wav")), wav));
  ASSERT_EQ(runIn(inputs.path(), QStringLiteral("wavpack"),
                  {QStringLiteral("-q"), QStringLiteral("-y"), QStringLiteral("in.wav"),
                   QStringLiteral("-o"), QStringLiteral("in.wv")})
                .exitCode,
            0);
  auto run = [&](const QString &folder) {
    QStringList arguments;
    QString output;
    for (const char *word : c.arguments) {
      QString argument = QString::fromUtf8(word);
      if (argument.startsWith(QLatin1String("OUT")))
        argument = output = folder + QStringLiteral("/out") + argument.mid(3);
      arguments << argument;
    }
    const auto ran = runIn(inputs.path(), plugin(QString::fromUtf8(c.plugin)), arguments,
                           c.wavOnInput ? wav : QByteArray());
    return std::make_pair(ran, output);
  };
  const QString roomy = scratch.filePath(QStringLiteral("roomy"));
  ASSERT_TRUE(QDir().mkpath(roomy));
  const auto [reference, referencePath] = run(roomy);
  ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
  const QByteArray expected = readFile(referencePath);
  ASSERT_GT(expected.size(), 0);
  // An output that ends on a block boundary and fills the disk to its last
  // page cannot be told from a cut one: this input gives none.
  ASSERT_NE(expected.size() % 512, 0);

  const QString disk = scratch.filePath(QStringLiteral("disk"));
  testing_support::SmallDisk small(disk, 1536 * 1024);
  if (!small.mounted()) GTEST_SKIP() << small.why().toStdString();
  const qint64 page = 4096;
  const qint64 pages = (expected.size() + page - 1) / page * page;
  const qint64 spare = room == Room::Spare ? 16 * 1024 : room == Room::Exact ? 0 : -page;
  const qint64 filler = freeBytes(disk) - pages - spare;
  ASSERT_GT(filler, 0);
  ASSERT_TRUE(writeFile(disk + QStringLiteral("/filler"), QByteArray(filler, 'f')));

  const auto [ran, output] = run(disk);
  if (room == Room::PageShort) {
    EXPECT_NE(ran.exitCode, 0);
    EXPECT_EQ(leftovers(disk, {QStringLiteral("filler")}), QStringList());
    return;
  }
  EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
  if (room == Room::Exact) {
    EXPECT_EQ(freeBytes(disk), 0);
  } else {
    EXPECT_LT(freeBytes(disk), 64 * 1024);
  }
  EXPECT_TRUE(readFile(output) == expected);
  EXPECT_EQ(leftovers(disk, {QStringLiteral("filler")}), QStringList{QFileInfo(output).fileName()});
}

std::string littleRoomName(const ::testing::TestParamInfo<LittleRoomCase> &info) {
  const auto &[c, room] = info.param;
  return std::string(c.name) + (room == Room::Spare   ? "_SpareRoom"
                                : room == Room::Exact ? "_ExactRoom"
                                                      : "_PageShort");
}

INSTANTIATE_TEST_SUITE_P(Plugins, LittleRoomSmallDisk,
                         ::testing::Combine(::testing::ValuesIn(kLittleRoom),
                                            ::testing::Values(Room::Spare, Room::Exact,
                                                              Room::PageShort)),
                         littleRoomName);

}  // namespace
