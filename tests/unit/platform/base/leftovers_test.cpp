// What a hard end leaves goes, and nothing else: the temporaries of a
// writer killed with SIGKILL are removed by the next sweep of their folder;
// those of live writers (in this process or another, written by us or by
// an outside program by name), every name not of our form and every file
// of our form that we did not mark stay.
#include "platform/base/leftovers.h"
#include "platform/base/pendingfile.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using varelune::base::isTemporaryName;
using varelune::base::PendingFile;
using varelune::base::removeLeftoverTemporaries;
namespace fs = std::filesystem;

namespace {

using Names = std::set<std::string>;

// The attribute every temporary of ours carries from its making.
constexpr char kTemporaryMark[] = "user.varelune.temporary";

bool isMarkedTemporary(const std::string &path) {
  char value = 0;
  return ::lgetxattr(path.c_str(), kTemporaryMark, &value, 1) == 1 && value == '1';
}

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
  // As a temporary of ours is marked.
  void putMarked(const std::string &name) const {
    put(name);
    ::setxattr((*this / name).c_str(), kTemporaryMark, "1", 1, 0);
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
  const Names others = {"song.mp3",    ".vl-abcde",         ".vl-abcdefg",   ".vl-abc_ef",
                        "x.vl-abcdef", ".vl-abcdef.old.wv", ".vl-linked",    ".vl-fifo00",
                        ".vl-dir000",  ".vl-backup",        ".vl-Old456.wav"};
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
    // An outside program's own temporary beside ours, as WavPack makes it,
    // recorded for it before it runs.
    if (!leaked[1]->recordProgramName(".tmp.wv")) ::_exit(6);
    const std::string program = varelune::base::temporaryStem(leaked[1]->path()) + ".tmp.wv";
    std::ofstream(program) << "cut";
    names = {nameOf(leaked[0]->path()), nameOf(leaked[1]->path()),
             nameOf(varelune::base::temporaryStem(leaked[1]->path())), nameOf(program)};
  });
  ASSERT_EQ(made.size(), 4u);
  for (const std::string &name : made)
    EXPECT_EQ(isMarkedTemporary(folder / name), name.find(".tmp.") == std::string::npos) << name;
  // A data file of ours whose stem is gone already (its guard had begun).
  folder.putMarked(".vl-Old123.wav");
  Names before = others;
  before.insert(made.begin(), made.end());
  before.insert(".vl-Old123.wav");
  ASSERT_EQ(folder.names(), before);

  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), 5);
  EXPECT_EQ(folder.names(), others);
  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), 0);
}

struct CopiedLeftover {
  const char *name;
  const char *suffix;  // of the killed writer's temporary
  // Names its group got besides the writer's own, each ending the stem:
  // an outside program's (recorded for it, unmarked) and the user's plain
  // copies of the leftover (neither recorded nor marked).
  std::vector<const char *> programs, copies;
  bool replaced;  // the outside program renamed its own file over ours
};

const CopiedLeftover kCopied[] = {
    {"CopyOfAPlainTemporary", "", {}, {".wav"}, false},
    {"CopiesBesideASuffixedOne", ".wv", {}, {".wav", ".mp3", ".tmp.wv"}, false},
    {"ProgramsOwnNameAndACopy", ".wv", {".tmp.wv"}, {".tmp.wav", ".wv2"}, false},
    {"ReplacedByTheProgram", ".wv", {}, {".wav"}, true},
};

void PrintTo(const CopiedLeftover &c, std::ostream *out) {
  *out << c.name;
}

class CopiedLeftovers : public ::testing::TestWithParam<CopiedLeftover> {};

// A user's copy of a leftover named like its group (as a plain cp of it to
// play it makes: no mark) stays with its contents; the leftover itself, and
// what the outside programs wrote under the names recorded for them, go.
TEST_P(CopiedLeftovers, TheUsersCopiesStay) {
  const CopiedLeftover &c = GetParam();
  Folder folder;
  PendingFile *leaked = nullptr;
  const Names made = killedWriter([&](Names &names) {
    leaked = new PendingFile;
    if (!leaked->create(folder / "song.wv", c.suffix) || !leaked->write("half", 4) ||
        !leaked->close())
      ::_exit(4);
    const std::string stem = varelune::base::temporaryStem(leaked->path());
    names = {nameOf(stem), nameOf(leaked->path())};
    for (const char *program : c.programs) {
      if (!leaked->recordProgramName(program)) ::_exit(5);
      std::ofstream(stem + program) << "the program's";
      names.insert(nameOf(stem + program));
    }
    if (c.replaced) {
      // As wavpack puts its own file in place of the one handed to it.
      const std::string own = stem + ".tmp" + c.suffix;
      std::ofstream(own) << "whole";
      if (::rename(own.c_str(), leaked->path().c_str()) != 0) ::_exit(6);
    }
  });
  ASSERT_FALSE(made.empty());
  const std::string stem = *made.begin();
  Names copies;
  for (const char *copy : c.copies) {
    folder.put(stem + copy, "the user's copy");
    copies.insert(stem + copy);
  }
  if (c.replaced) {
    EXPECT_FALSE(isMarkedTemporary(folder / (stem + c.suffix)));
  }

  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), static_cast<int>(made.size()));
  EXPECT_EQ(folder.names(), copies);
  for (const std::string &copy : copies) {
    std::ifstream in(folder / copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's copy") << copy;
  }
  // The next sweep, as the next start makes it: still there.
  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), 0);
  EXPECT_EQ(folder.names(), copies);
}

INSTANTIATE_TEST_SUITE_P(Leftovers, CopiedLeftovers, ::testing::ValuesIn(kCopied),
                         [](const auto &info) { return std::string(info.param.name); });

// Files of our names' shape that we never made: the user's own, an older
// track an earlier version set aside under such a name (alone, or beside a
// file of its group), a file another program is writing. None is marked,
// none is held, and every one stays as it was.
TEST(Leftovers, NamesOfOurShapeWithoutOurMarkStay) {
  Folder folder;
  const Names users = {".vl-backup", ".vl-photos.jpg", ".vl-config.json",  ".vl-Ab12Cd",
                       ".vl-Ef34Gh", ".vl-Ef34Gh.wav", ".vl-Ij56Kl.tmp.wv"};
  for (const std::string &name : users) folder.put(name, "the user's " + name);
  // One being written right now, as a shell loop or a copy writes it.
  std::ofstream growing(folder / ".vl-Mn78Op.mp3", std::ios::binary);
  growing << "half of it";
  growing.flush();
  // A marked member does not make an unmarked stem ours.
  folder.putMarked(".vl-Ef34Gh.mp3");

  EXPECT_EQ(removeLeftoverTemporaries(folder.path()), 0);
  Names expected = users;
  expected.insert({".vl-Mn78Op.mp3", ".vl-Ef34Gh.mp3"});
  EXPECT_EQ(folder.names(), expected);
  for (const std::string &name : users) {
    std::ifstream in(folder / name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "the user's " + name);
  }
}

// A committed output is the user's file: it carries no mark of ours.
TEST(Leftovers, ACommittedOutputIsNotMarked) {
  Folder folder;
  for (const char *suffix : {"", ".wv"}) {
    PendingFile file;
    const std::string output = folder / (std::string("out") + suffix);
    ASSERT_TRUE(file.create(output, suffix));
    EXPECT_TRUE(isMarkedTemporary(file.path()));
    ASSERT_TRUE(file.write("x", 1));
    ASSERT_TRUE(file.commit());
    EXPECT_FALSE(isMarkedTemporary(output)) << suffix;
  }
}

// Where the file system keeps no mark (ramfs keeps no user attributes), a
// killed writer's temporaries stay: nothing there can tell ours from the
// user's. Run in a process of its own that mounts one where only it sees it.
TEST(Leftovers, NothingIsSweptWhereNoMarkIsKept) {
  Folder folder;
  const std::string disk = folder / "disk";
  fs::create_directory(disk);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("ramfs", disk.c_str(), "ramfs", 0, nullptr) != 0)
      ::_exit(77);
    if (::setxattr(disk.c_str(), kTemporaryMark, "1", 1, 0) == 0) ::_exit(78);
    PendingFile *leaked = nullptr;
    const Names made = killedWriter([&](Names &names) {
      leaked = new PendingFile;
      if (!leaked->create(disk + "/a.wv", ".wv") || !leaked->write("half", 4)) ::_exit(4);
      names = {nameOf(leaked->path()), nameOf(varelune::base::temporaryStem(leaked->path()))};
    });
    Names there;
    for (const auto &entry : fs::directory_iterator(disk))
      there.insert(entry.path().filename().string());
    if (made.size() != 2 || there != made) ::_exit(5);
    if (removeLeftoverTemporaries(disk) != 0) ::_exit(6);
    there.clear();
    for (const auto &entry : fs::directory_iterator(disk))
      there.insert(entry.path().filename().string());
    ::_exit(there == made ? 0 : 7);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of its own (needs root)";
  if (WEXITSTATUS(status) == 78) GTEST_SKIP() << "ramfs keeps user attributes here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "6: a sweep took a file it could not know as ours";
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
