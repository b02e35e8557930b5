// What a hard end leaves goes, and nothing else: the temporaries of a
// writer killed with SIGKILL are removed by the next sweep of their folder;
// those of live writers (in this process or another, written by us or by
// an outside program by name) and every name not of our form stay.
#include "platform/base/leftovers.h"
#include "platform/base/pendingfile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using varelune::base::isTemporaryName;
using varelune::base::PendingFile;
using varelune::base::removeLeftoverTemporaries;
namespace fs = std::filesystem;

namespace {

using Names = std::set<std::string>;

struct Folder {
  QTemporaryDir dir;
  std::string path() const { return dir.path().toStdString(); }
  std::string operator/(const std::string &name) const { return path() + "/" + name; }
  Names names() const {
    Names found;
    for (const auto &entry : fs::directory_iterator(path()))
      found.insert(entry.path().filename().string());
    return found;
  }
  void put(const std::string &name, const std::string &text = "x") const {
    std::ofstream(*this / name, std::ios::binary) << text;
  }
};

std::string nameOf(const std::string &path) {
  return fs::path(path).filename().string();
}

// A writer in a process of its own, killed with SIGKILL once `work` is done;
// the names it made are returned.
Names killedWriter(const std::function<void(Names &)> &work) {
  int ready[2];
  if (::pipe(ready) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    Names made;
    work(made);
    for (const std::string &name : made) {
      const std::string line = name + "\n";
      if (::write(ready[1], line.data(), line.size()) < 0) ::_exit(3);
    }
    ::close(ready[1]);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::read(ready[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  Names made;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1)
    made.insert(text.substr(start, end - start));
  return made;
}

TEST(Leftovers, TheNamesOfOurTemporariesAndNoOthers) {
  for (const char *ours : {".vl-aB3dE9", ".vl-aB3dE9.wv", ".vl-000000.wav", ".vl-zzzzzz.tmp.wv",
                           ".vl-Q1w2E3.abcdefgh"})
    EXPECT_TRUE(isTemporaryName(ours)) << ours;
  for (const char *other : {".vl-abcde", ".vl-abcdefg", ".vl-abc_ef", "x.vl-abcdef", ".vl-abcdef.",
                            ".vl-abcdef.abcdefghi", ".vl-abcdef.w-v", ".vl-abcdef.tmp.",
                            ".vl-abcdef.old.wv", ".VL-abcdef", "song.mp3", ""})
    EXPECT_FALSE(isTemporaryName(other)) << other;
  // ".tmp" alone is an ordinary suffix.
  EXPECT_TRUE(isTemporaryName(".vl-abcdef.tmp"));
}

TEST(Leftovers, AKilledWritersTemporariesGoAndNothingElse) {
  Folder folder;
  // Files that are not ours, or not files: every one stays.
  const Names others = {"song.mp3",   ".vl-abcde",   ".vl-abcdefg",
                        ".vl-abc_ef", "x.vl-abcdef", ".vl-abcdef.old.wv",
                        ".vl-linked", ".vl-fifo00",  ".vl-dir000"};
  for (const std::string &name : others)
    if (name != ".vl-linked" && name != ".vl-fifo00" && name != ".vl-dir000") folder.put(name);
  fs::create_symlink(folder / "song.mp3", folder / ".vl-linked");
  ASSERT_EQ(::mkfifo((folder / ".vl-fifo00").c_str(), 0600), 0);
  fs::create_directory(folder / ".vl-dir000");

  PendingFile *leaked[2] = {};  // the child never frees them: it is killed
  const Names made = killedWriter([&](Names &names) {
    leaked[0] = new PendingFile;
    leaked[1] = new PendingFile;
    if (!leaked[0]->create(folder / "a.mp3") || !leaked[0]->write("half", 4)) ::_exit(4);
    if (!leaked[1]->create(folder / "b.wv", ".wv") || !leaked[1]->close()) ::_exit(5);
    // An outside program's own temporary beside ours, as WavPack makes it.
    const std::string program = varelune::base::temporaryStem(leaked[1]->path()) + ".tmp.wv";
    std::ofstream(program) << "cut";
    names = {nameOf(leaked[0]->path()), nameOf(leaked[1]->path()),
             nameOf(varelune::base::temporaryStem(leaked[1]->path())), nameOf(program)};
  });
  ASSERT_EQ(made.size(), 4u);
  // A data file whose stem is gone already (its guard had begun).
  folder.put(".vl-Old123.wav");
  Names before = others;
  before.insert(made.begin(), made.end());
  before.insert(".vl-Old123.wav");
  ASSERT_EQ(folder.names(), before);

  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), 5);
  EXPECT_EQ(folder.names(), others);
  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), 0);
}

// Live writers, each at a moment of its life: the sweep takes none of
// their names, and each can still commit.
TEST(Leftovers, LiveTemporariesStayAndCommit) {
  Folder folder;
  PendingFile plain, suffixed, byName, swapped;
  ASSERT_TRUE(plain.create(folder / "a.mp3"));
  ASSERT_TRUE(plain.write("a", 1));
  ASSERT_TRUE(suffixed.create(folder / "b.mpc", ".mpc"));
  // An outside program writes the path itself.
  ASSERT_TRUE(byName.create(folder / "c.flac"));
  ASSERT_TRUE(byName.close());
  std::ofstream(byName.path()) << "c";
  // One that writes a name of its own and renames it over ours.
  ASSERT_TRUE(swapped.create(folder / "d.wv", ".wv"));
  ASSERT_TRUE(swapped.close());
  const std::string own = varelune::base::temporaryStem(swapped.path()) + ".tmp.wv";
  std::ofstream(own) << "d";
  const Names whileWriting = folder.names();
  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), 0);
  ASSERT_EQ(::rename(own.c_str(), swapped.path().c_str()), 0);
  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), 0);
  EXPECT_EQ(folder.names().size(), whileWriting.size() - 1);

  // A writer in another process that lives on.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    PendingFile file;
    if (!file.create(folder / "e.wav", ".wav") || ::write(ready[1], "r", 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), 0);
  EXPECT_EQ(folder.names().size(), whileWriting.size() + 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), 2);

  for (PendingFile *file : {&plain, &suffixed, &byName, &swapped}) ASSERT_TRUE(file->commit());
  EXPECT_EQ(folder.names(), (Names{"a.mp3", "b.mpc", "c.flac", "d.wv"}));
}

// Writers that make and finish temporaries as fast as they can while two
// sweeps run over their folder: no sweep ever takes a name of a live one.
TEST(Leftovers, SweepsNeverTakeATemporaryBeingMade) {
  Folder folder;
  const pid_t child = ::fork();
  if (child == 0) {
    for (int round = 0; round < 3000; ++round) {
      PendingFile file;
      const std::string output = folder / ("out" + std::to_string(round % 5) + ".wv");
      if (!file.create(output, round % 2 == 0 ? "" : ".wv")) ::_exit(3);
      struct stat info {};
      if (::lstat(file.path().c_str(), &info) != 0 ||
          ::lstat(varelune::base::temporaryStem(file.path()).c_str(), &info) != 0)
        ::_exit(4);
      if (!file.write("x", 1) || !file.commit()) ::_exit(5);
    }
    ::_exit(0);
  }
  std::atomic<bool> done{false};
  std::thread second([&] {
    while (!done.load()) removeLeftoverTemporaries(folder.path());
  });
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) removeLeftoverTemporaries(folder.path());
  done.store(true);
  second.join();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a sweep took a live temporary";
  EXPECT_EQ(folder.names(), (Names{"out0.wv", "out1.wv", "out2.wv", "out3.wv", "out4.wv"}));
}

}  // namespace
