// A broken installation met on the first decode: a library that stands
// where one of FFmpeg's should be lacks its functions. The loader says which
// and ends the program with abort(); the program's exit table still runs,
// so the output it was writing leaves no temporary and the older file of
// that name stays whole.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/modbass.h"
#include "platform/base/pendingfile.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace {

constexpr int kDecoded = 10;

struct MissingCase {
  const char *name;
  const char *standIn;  // loaded in place of one of FFmpeg's libraries
  const char *told;     // the library named on stderr
};

void PrintTo(const MissingCase &c, std::ostream *out) {
  *out << c.name;
}

// The program: a writer over an older file, then the first decode.
[[noreturn]] void decodeWhileWriting(const MissingCase &c, const QString &source,
                                     const std::string &output, int errorFd) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  dup2(errorFd, STDERR_FILENO);
  if (!dlopen(c.standIn, RTLD_NOW | RTLD_LOCAL)) _exit(2);
  varelune::base::PendingFile file;
  if (!file.create(output) || !file.write("new", 3)) _exit(3);
  if (!varelune::loadBassLibraries(testing_support::buildDir()).ok()) _exit(4);
  const auto &bass = varelune::bass();
  if (!bass.BASS_Init(0, 44100, 0, nullptr, nullptr)) _exit(5);
  const QByteArray path = QFile::encodeName(source);
  bass.BASS_StreamCreateFile(0, path.constData(), 0, 0, BASS_STREAM_DECODE);
  _exit(kDecoded);
}

class FfmpegMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(FfmpegMissing, TheProgramEndsWithoutLeavingATemporary) {
  const MissingCase &c = GetParam();
  QTemporaryDir sources;
  QTemporaryDir out;
  const QString flac = sources.filePath(QStringLiteral("tone.flac"));
  testing_support::ToneSpec tone;
  tone.seconds = 0.5;
  ASSERT_TRUE(testing_support::makeTone(flac, tone));
  const QString final = out.filePath(QStringLiteral("song.Mp3"));
  ASSERT_TRUE(testing_support::writeFile(final, "older"));
  const QString errors = sources.filePath(QStringLiteral("stderr.txt"));
  const int errorFd = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(errorFd, 0);

  const pid_t child = fork();
  if (child == 0) decodeWhileWriting(c, flac, final.toStdString(), errorFd);
  ::close(errorFd);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const QByteArray told = testing_support::readFile(errors);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status) << ": " << told.constData();
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_TRUE(told.contains(c.told) && told.contains("cannot be loaded")) << told.constData();
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("song.Mp3")});
  EXPECT_EQ(testing_support::readFile(final), QByteArray("older"));
}

const MissingCase kCases[] = {
    {"Avformat", VARELUNE_STAND_IN_AVFORMAT, "libavformat.so."},
    {"Avutil", VARELUNE_STAND_IN_AVUTIL, "libavutil.so."},
};

INSTANTIATE_TEST_SUITE_P(Missing, FfmpegMissing, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
