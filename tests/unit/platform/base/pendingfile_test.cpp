/*
 * Tests PendingFile, which creates a short hidden temporary next to a target path. Data is written
 * through the object, or by an outside program via the path after `close`. `commit` puts the
 * temporary in the target's place, while `discard`, destruction or a signal cleanup removes it.
 * Helpers read files and list the folder's top-level names, so any leftover temporary shows up as
 * an extra name.
 */
#include "platform/base/pendingfile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using varelune::base::PendingFile;
namespace fs = std::filesystem;

namespace {

// With an empty name this yields the folder path with a trailing slash, which the bad-target test
// uses.
std::string pathIn(const QTemporaryDir &dir, const std::string &name) {
  return dir.path().toStdString() + "/" + name;
}

std::set<std::string> names(const QTemporaryDir &dir) {
  std::set<std::string> found;
  for (const auto &entry : fs::directory_iterator(dir.path().toStdString()))
    found.insert(entry.path().filename().string());
  return found;
}

// A missing file reads as an empty string.
std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Truncates first, so the file holds exactly `text`; returns false if opening or writing failed.
bool writeFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

using Names = std::set<std::string>;

// Uses strlen, so the terminating zero is not written.
bool put(PendingFile &file, const char *text) {
  return file.write(text, std::strlen(text));
}

TEST(PendingFile, CommitReplacesAnOlderFileOfTheSameName) {
  QTemporaryDir dir;
  const std::string target = pathIn(dir, "song.flac");
  ASSERT_TRUE(writeFile(target, "older complete file"));
  PendingFile file;
  ASSERT_TRUE(file.create(target)) << file.path();
  // The temporary must sit in the target's own folder.
  EXPECT_EQ(fs::path(file.path()).parent_path(), fs::path(target).parent_path());
  ASSERT_TRUE(put(file, "new"));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readFile(target), "new");
  // After commit the temporary's name is gone and only the target remains.
  EXPECT_EQ(names(dir), Names{"song.flac"});
}

TEST(PendingFile, WithoutCommitTheOlderFileStaysAndNothingIsLeft) {
  QTemporaryDir dir;
  const std::string target = pathIn(dir, "song.ogg");
  ASSERT_TRUE(writeFile(target, "older"));
  {
    PendingFile file;
    ASSERT_TRUE(file.create(target));
    ASSERT_TRUE(put(file, "half of a failed encode"));
  }
  // Leaving scope without commit removed the temporary and left the older file untouched.
  EXPECT_EQ(readFile(target), "older");
  EXPECT_EQ(names(dir), Names{"song.ogg"});
}

TEST(PendingFile, TemporaryNameIsShortFixedAndHidden) {
  QTemporaryDir dir;
  // 82 CJK characters and an extension: 251 bytes, which the file system
  // takes; a temporary name built from it would not fit.
  std::string longName;
  for (int i = 0; i < 82; ++i) longName += "\xE9\x9F\xB3";
  longName += ".flac";
  // Each three-byte sequence counts 3 bytes: 82 * 3 = 246, plus 5 for ".flac", gives 251.
  ASSERT_EQ(longName.size(), 251u);
  const std::string target = pathIn(dir, longName);
  PendingFile file;
  ASSERT_TRUE(file.create(target, ".wv"));
  const std::string temporary = fs::path(file.path()).filename().string();
  EXPECT_EQ(temporary.rfind(".vl-", 0), 0u) << temporary;
  EXPECT_TRUE(temporary.ends_with(".wv"));
  // 13 = 4 for ".vl-", 6 random characters and 3 for ".wv", whatever the target's length.
  EXPECT_EQ(temporary.size(), 13u);
  ASSERT_TRUE(put(file, "x"));
  ASSERT_TRUE(file.commit());
  EXPECT_TRUE(fs::exists(target));
}

TEST(PendingFile, NeverReplaceLeavesAnExistingFileAlone) {
  QTemporaryDir dir;
  const std::string target = pathIn(dir, "album.ape");
  PendingFile file;
  ASSERT_TRUE(file.create(target));
  ASSERT_TRUE(put(file, "compressed"));
  // The target appears after create but before commit.
  ASSERT_TRUE(writeFile(target, "appeared meanwhile"));
  // Never refuses to overwrite, and targetExisted reports that this was the reason.
  EXPECT_FALSE(file.commit(PendingFile::Replace::Never));
  EXPECT_TRUE(file.targetExisted());
  // A failed commit keeps the temporary, so discard is needed to clear it.
  file.discard();
  EXPECT_EQ(readFile(target), "appeared meanwhile");
  EXPECT_EQ(names(dir), Names{"album.ape"});

  PendingFile fresh;
  ASSERT_TRUE(fresh.create(pathIn(dir, "other.ape")));
  // Committing with nothing written still succeeds when no target exists.
  ASSERT_TRUE(fresh.commit(PendingFile::Replace::Never));
  EXPECT_EQ(names(dir), (Names{"album.ape", "other.ape"}));
}

TEST(PendingFile, BadTargetsFailClearly) {
  QTemporaryDir dir;
  // A missing folder, a folder path with a trailing slash, and an empty path. Each create must
  // fail with a message, and commit after a failed create must also fail.
  for (const std::string &target :
       {std::string("/nonexistent-folder-of-tests/x.mp3"), pathIn(dir, "") + "/", std::string()}) {
    PendingFile file;
    const varelune::Status status = file.create(target);
    EXPECT_FALSE(status) << target;
    EXPECT_FALSE(status.message.empty());
    EXPECT_FALSE(file.commit());
  }
  EXPECT_TRUE(names(dir).empty());
}

TEST(PendingFile, AnOutsideProgramMayWriteThePath) {
  QTemporaryDir dir;
  const std::string target = pathIn(dir, "track.mpc");
  PendingFile file;
  ASSERT_TRUE(file.create(target, ".mpc"));
  // Our descriptor is closed so an outside program can write the path itself.
  ASSERT_TRUE(file.close());
  ASSERT_TRUE(writeFile(file.path(), "written by a program"));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readFile(target), "written by a program");

  // A program that removed its output is a failure, not an empty success.
  PendingFile removed;
  ASSERT_TRUE(removed.create(pathIn(dir, "gone.mpc")));
  ASSERT_TRUE(removed.close());
  fs::remove(removed.path());
  // A temporary deleted by the program makes commit fail rather than produce an empty target.
  EXPECT_FALSE(removed.commit());
  EXPECT_FALSE(fs::exists(pathIn(dir, "gone.mpc")));
}

TEST(PendingFile, NewFileGetsTheUsualPermissions) {
  QTemporaryDir dir;
  // The mask is set only around create, so the mode is fixed there: 0666 & ~027 = 0640.
  const mode_t old = ::umask(027);
  PendingFile file;
  const bool created = static_cast<bool>(file.create(pathIn(dir, "a.wav")));
  ::umask(old);
  ASSERT_TRUE(created);
  ASSERT_TRUE(file.commit());
  struct stat info {};
  ASSERT_EQ(::stat(pathIn(dir, "a.wav").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(PendingFile, SignalCleanupRemovesOpenTemporaries) {
  QTemporaryDir dir;
  PendingFile open, suffixed;
  ASSERT_TRUE(open.create(pathIn(dir, "a.mp3")));
  ASSERT_TRUE(suffixed.create(pathIn(dir, "c.wv"), ".wv"));
  PendingFile committed;
  ASSERT_TRUE(committed.create(pathIn(dir, "b.mp3")));
  ASSERT_TRUE(committed.commit());
  // Removes the plain and suffixed open temporaries. The committed file is no longer pending and
  // stays.
  PendingFile::removeAllFromSignal();
  EXPECT_EQ(names(dir), Names{"b.mp3"});
}

// A temporary with a suffix has a second hidden name that holds it; every
// end of the file takes both.
TEST(PendingFile, EveryEndLeavesOnlyTheFinalName) {
  enum End { Commit, Discard, Destroy, FailedCommit };
  for (const End end : {Commit, Discard, Destroy, FailedCommit}) {
    for (const std::string suffix : {"", ".wv"}) {
      SCOPED_TRACE(testing::Message() << "end " << end << " suffix " << suffix);
      QTemporaryDir dir;
      const std::string target = pathIn(dir, "song.wv");
      ASSERT_TRUE(writeFile(target, "older"));
      {
        PendingFile file;
        ASSERT_TRUE(file.create(target, suffix));
        ASSERT_TRUE(put(file, "new"));
        // Target plus temporary gives 2 names; a suffix adds the hidden stem, giving 3.
        EXPECT_EQ(names(dir).size(), suffix.empty() ? 2u : 3u);
        if (end == Commit) {
          ASSERT_TRUE(file.commit());
        }
        if (end == Discard) file.discard();
        if (end == FailedCommit) {
          EXPECT_FALSE(file.commit(PendingFile::Replace::Never));
          // A refused commit still leaves both names until discard.
          file.discard();
        }
      }
      EXPECT_EQ(names(dir), Names{"song.wv"});
      EXPECT_EQ(readFile(target), end == Commit ? "new" : "older");
    }
  }
}

TEST(PendingFile, ASuffixThatNoSweepWouldKnowIsRefused) {
  QTemporaryDir dir;
  for (const std::string suffix : {"wv", ".", ".w v", ".toolongext", "/x"}) {
    PendingFile file;
    EXPECT_FALSE(file.create(pathIn(dir, "a.wv"), suffix)) << suffix;
  }
  EXPECT_TRUE(names(dir).empty());
}

// Ended by a signal mid-write: the temporary goes, the older output stays.
// (SIGTERM only: a shell may start the tests with SIGINT and SIGHUP ignored,
// and an ignored signal stays ignored.)
TEST(PendingFile, AProgramEndedBySignalLeavesNoTemporary) {
  for (int signal : {SIGTERM}) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(pathIn(dir, "a.mp3"), "older"));
    const pid_t child = ::fork();
    if (child == 0) {
      PendingFile file;
      // Exit 3 marks a setup failure, and exit 4 that the signal did not end the process.
      if (!file.create(pathIn(dir, "a.mp3")) || !file.write("new", 3)) ::_exit(3);
      ::raise(signal);
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must die by the signal itself, not exit, so the cleanup ran while dying.
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(names(dir), Names{"a.mp3"}) << signal;
    EXPECT_EQ(readFile(pathIn(dir, "a.mp3")), "older");
  }
}

}  // namespace
