// Whether a piped encoder of ours keeps its output: only when the program
// says its input was whole. The real adapters of Plugins/ and their real
// encoders; an older file of the output's name stays byte for byte
// whenever the output is not kept, and nothing of the encode stays behind.

#include "platform/audio/bass.h"
#include "platform/audio/bassenc.h"
#include "tests/integration/audio/audiofixtures.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>

using namespace audio_testing;
using testing_support::readFile;

namespace {

struct Target {
  const char *name;
  const char *plugin;
  const char *extension;
  // The words after the program; "OUT" is the output path.
  std::vector<const char *> words;
};

const Target kTargets[] = {
    {"Lame", "LAME", ".Mp3", {"-", "OUT", "-b", "128"}},
    {"OggEnc", "OggEnc", ".Ogg", {"-", "-o", "OUT", "-q", "4"}},
    {"Flac", "FLAC", ".Flac", {"-V", "-5", "-", "-o", "OUT"}},
    {"Faac", "FAAC", ".Aac", {"-q", "128", "-o", "OUT", "-"}},
    {"MppEnc", "MPPEnc", ".Mpc", {"--quality", "4", "-", "OUT"}},
    {"Shortn32", "Shortn32", ".Shn", {"-", "OUT"}},
};

// How the program ends the encode.
enum class End {
  StopAtEnd,      // the stream read whole, then BASS_Encode_Stop
  StopMidway,     // BASS_Encode_Stop after part of the stream
  FreeAtEnd,      // the stream read whole, then freed
  AbandonMidway,  // VareluneBass_EncodeAbandon after part of the stream
  AbandonAtEnd,   // the stream read whole, then abandoned all the same
  FreeMidway,     // the stream freed before its end: as a stop
  ProgramTermed,  // the program gets SIGTERM in the middle
  ProgramKilled,  // the program gets SIGKILL in the middle
};

struct EndCase {
  const char *name;
  End end;
  bool kept;   // the output takes the final name
  bool whole;  // as long as the source
};

const EndCase kEnds[] = {
    {"StopAtEnd", End::StopAtEnd, true, true},
    {"StopMidway", End::StopMidway, true, false},
    {"FreeAtEnd", End::FreeAtEnd, true, true},
    {"AbandonMidway", End::AbandonMidway, false, false},
    {"AbandonAtEnd", End::AbandonAtEnd, false, false},
    {"FreeMidway", End::FreeMidway, true, false},
    {"ProgramTermed", End::ProgramTermed, false, false},
    {"ProgramKilled", End::ProgramKilled, false, false},
};

constexpr double kSeconds = 3.0;
const char kHelperFolder[] = "VARELUNE_TEST_ENCODE_FOLDER";

QString outputOf(const QString &folder, const Target &target) {
  return folder + QStringLiteral("/song") + QString::fromUtf8(target.extension);
}

// The argument vector for a target, owning its texts.
struct Argv {
  std::vector<QByteArray> texts;
  std::vector<const char *> pointers;
  Argv(const Target &target, const QString &output) {
    texts.push_back(
        (testing_support::pluginsDir() + u'/' + QString::fromUtf8(target.plugin)).toUtf8());
    for (const char *word : target.words)
      texts.push_back(std::string_view(word) == "OUT" ? output.toUtf8() : QByteArray(word));
    for (const QByteArray &text : texts) pointers.push_back(text.constData());
    pointers.push_back(nullptr);
  }
};

HSTREAM openSource(const QString &path) {
  return BASS_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE);
}

void pumpBlocks(HSTREAM stream, int blocks) {
  std::vector<char> buffer(65536);
  for (int i = 0; (blocks < 0 || i < blocks) && BASS_ChannelIsActive(stream); ++i)
    BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
}

// Processes still running whose command line names `folder`: the adapters,
// their guards and the real encoders of this test.
int processesNaming(const QString &folder) {
  int found = 0;
  const QByteArray needle = folder.toUtf8();
  for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    entry.toLongLong(&number);
    if (!number) continue;
    const QByteArray stat = readFile(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
    if (stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z") continue;
    if (readFile(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline")).contains(needle))
      ++found;
  }
  return found;
}

// Waits until no process of the encode is left and no temporary in `folder`.
bool settles(const QString &folder) {
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    const QStringList hidden =
        QDir(folder).entryList({QStringLiteral(".vl-*")}, QDir::Files | QDir::Hidden);
    if (hidden.isEmpty() && processesNaming(folder) == 0) return true;
    QThread::msleep(50);
  }
  return false;
}

class EncodeCommit : public ::testing::TestWithParam<std::tuple<Target, EndCase>> {
 protected:
  static void SetUpTestSuite() {
    sources = new QTemporaryDir;
    source = makeFixture(sources->path(), QStringLiteral("tone.wav"), 44100, 2, 16, kSeconds);
  }
  static void TearDownTestSuite() { delete sources; }

  static QTemporaryDir *sources;
  static QString source;
};

QTemporaryDir *EncodeCommit::sources = nullptr;
QString EncodeCommit::source;

// The program's side in a process of its own, for the cases where the
// program dies: it starts the encode, reads part of the stream, says so on
// standard output and waits to be ended.
// Disabled: only the dying-program cases run it.
TEST(EncodeCommitProgram, DISABLED_EncodesUntilEnded) {
  const char *folder = std::getenv(kHelperFolder);
  ASSERT_NE(folder, nullptr);
  const QString out = QString::fromUtf8(folder);
  const std::string_view name = std::getenv("VARELUNE_TEST_ENCODE_TARGET");
  const auto found = std::find_if(std::begin(kTargets), std::end(kTargets),
                                  [&](const Target &t) { return name == t.name; });
  ASSERT_NE(found, std::end(kTargets));
  const Target &target = *found;
  const HSTREAM stream = openSource(QString::fromUtf8(std::getenv("VARELUNE_TEST_ENCODE_SOURCE")));
  ASSERT_NE(stream, 0u);
  const Argv argv(target, outputOf(out, target));
  ASSERT_NE(BASS_Encode_Start(stream, argv.pointers.data(), 0, nullptr, nullptr), 0u);
  pumpBlocks(stream, 4);
  std::printf("midway\n");
  std::fflush(stdout);
  for (;;) pause();
}

TEST_P(EncodeCommit, KeepsTheOutputOnlyWhenTheProgramSaysItIsWhole) {
  const Target &target = std::get<0>(GetParam());
  const EndCase &end = std::get<1>(GetParam());
  QTemporaryDir folder;
  const QString output = outputOf(folder.path(), target);
  const QByteArray older = QByteArrayLiteral("an older file of the same name\n");
  {
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(older);
  }

  if (end.end == End::ProgramTermed || end.end == End::ProgramKilled) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kHelperFolder), folder.path());
    environment.insert(QStringLiteral("VARELUNE_TEST_ENCODE_SOURCE"), source);
    environment.insert(QStringLiteral("VARELUNE_TEST_ENCODE_TARGET"),
                       QString::fromUtf8(target.name));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=EncodeCommitProgram.DISABLED_*")});
    ASSERT_TRUE(program.waitForStarted(30000));
    QDeadlineTimer deadline(60000);
    QByteArray said;
    while (!said.contains("midway") && !deadline.hasExpired() &&
           program.state() == QProcess::Running) {
      program.waitForReadyRead(200);
      said += program.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("midway")) << said.toStdString();
    ::kill(static_cast<pid_t>(program.processId()),
           end.end == End::ProgramTermed ? SIGTERM : SIGKILL);
    ASSERT_TRUE(program.waitForFinished(30000));
  } else {
    const HSTREAM stream = openSource(source);
    ASSERT_NE(stream, 0u);
    const Argv argv(target, output);
    const HENCODE encoder = BASS_Encode_Start(stream, argv.pointers.data(), 0, nullptr, nullptr);
    ASSERT_NE(encoder, 0u);
    const bool midway =
        end.end == End::StopMidway || end.end == End::AbandonMidway || end.end == End::FreeMidway;
    pumpBlocks(stream, midway ? 4 : -1);
    switch (end.end) {
      case End::StopAtEnd:
      case End::StopMidway:
        EXPECT_TRUE(BASS_Encode_Stop(stream));
        break;
      case End::AbandonMidway:
      case End::AbandonAtEnd:
        EXPECT_TRUE(VareluneBass_EncodeAbandon(stream));
        break;
      default:
        break;
    }
    EXPECT_TRUE(BASS_StreamFree(stream));
    int code = -1;
    EXPECT_TRUE(BASS_Encode_GetExitCode(encoder, &code));
    if (end.kept)
      EXPECT_EQ(code, 0);
    else
      EXPECT_NE(code, 0);
  }

  EXPECT_TRUE(settles(folder.path())) << "an encoder or a temporary file was left";
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QFileInfo(output).fileName()});
  const QByteArray now = readFile(output);
  if (!end.kept) {
    EXPECT_EQ(now, older);
    return;
  }
  ASSERT_NE(now, older);
  const double seconds = decodedSeconds(output);
  if (end.whole)
    EXPECT_NEAR(seconds, kSeconds, 0.1);
  else
    EXPECT_TRUE(seconds > 0.2 && seconds < kSeconds - 0.5) << seconds;
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Target, EndCase>> &info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Adapters, EncodeCommit,
                         ::testing::Combine(::testing::ValuesIn(kTargets),
                                            ::testing::ValuesIn(kEnds)),
                         caseName);

}  // namespace
