// The last runs' folders, one per window, remembered in the user's data
// folder and swept at the next start.
#include "platform/base/runfolders.h"
#include "platform/base/pendingfile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using varelune::base::rememberedRunFolders;
using varelune::base::rememberRunFolder;
using varelune::base::RunWindow;
namespace fs = std::filesystem;

namespace {

using Folders = std::set<std::string>;

Folders remembered() {
  const auto folders = rememberedRunFolders();
  return Folders(folders.begin(), folders.end());
}

class RunFolders : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_DATA_HOME", (root() + "/data").c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }
  std::string root() const { return fs::canonical(dir.path().toStdString()).string(); }
  std::string folder(const std::string &name) const {
    fs::create_directories(root() + "/" + name);
    return root() + "/" + name;
  }
  QTemporaryDir dir;
};

TEST_F(RunFolders, EachWindowKeepsItsLastFolder) {
  EXPECT_EQ(remembered(), Folders());
  EXPECT_EQ(varelune::base::runFoldersFile(), root() + "/data/varelune/last-run-folders");
  rememberRunFolder(RunWindow::Main, folder("a"));
  rememberRunFolder(RunWindow::Rip, folder("b"));
  EXPECT_EQ(remembered(), (Folders{root() + "/a", root() + "/b"}));
  rememberRunFolder(RunWindow::Main, folder("c"));
  EXPECT_EQ(remembered(), (Folders{root() + "/b", root() + "/c"}));
  rememberRunFolder(RunWindow::Rip, folder("c"));
  EXPECT_EQ(remembered(), Folders{root() + "/c"});
  // A folder named from the current one is remembered whole.
  const fs::path here = fs::current_path();
  fs::current_path(folder("d"));
  rememberRunFolder(RunWindow::Rip, ".");
  fs::current_path(here);
  EXPECT_EQ(remembered(), (Folders{root() + "/c", root() + "/d"}));
  // Nothing else is in the folder the file is kept in.
  EXPECT_EQ(std::distance(fs::directory_iterator(root() + "/data/varelune"), {}), 1);
}

TEST_F(RunFolders, TheStartSweepsWhatAKilledWriterLeftThere) {
  const std::string out = folder("out");
  rememberRunFolder(RunWindow::Main, out);
  const pid_t child = ::fork();
  if (child == 0) {
    auto *file = new varelune::base::PendingFile;  // never freed: it is killed
    if (!file->create(out + "/song.wv", ".wv") || !file->write("half", 4)) ::_exit(3);
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(std::distance(fs::directory_iterator(out), {}), 2);
  EXPECT_EQ(varelune::base::sweepRememberedRunFolders(), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 0);
}

// Something else than a regular file in the file's place (a FIFO nobody
// writes, as a user's mkfifo makes, or a folder) is never waited for: no
// folder is remembered from it and the next run remembers its own.
TEST_F(RunFolders, AFileThatIsNotARegularOneIsNotWaitedFor) {
  const std::string out = folder("out");
  for (const bool fifo : {true, false}) {
    const std::string file = varelune::base::runFoldersFile();
    fs::remove_all(file);
    fs::create_directories(fs::path(file).parent_path());
    if (fifo)
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    else
      fs::create_directory(file);
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(30);  // a read that waits ends the child
      if (!rememberedRunFolders().empty()) ::_exit(3);
      if (varelune::base::sweepRememberedRunFolders() != 0) ::_exit(4);
      rememberRunFolder(RunWindow::Main, out);
      // A FIFO's place is taken by the file; a folder's is not.
      ::_exit(remembered() == (fifo ? Folders{out} : Folders()) ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status))
        << (fifo ? "FIFO: " : "folder: ") << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << (fifo ? "FIFO" : "folder");
  }
}

}  // namespace
