/*
 * Keeps one small text file of "key folder" lines, one per window, naming the absolute folder each
 * window last wrote into. rememberRunFolder reads the current lines, replaces the line for its
 * window and writes the whole file through a temporary and a rename. rememberedRunFolders collects
 * the distinct folders from these lines, and the sweeps pass each one to
 * removeLeftoverTemporaries, either inline or on a detached thread.
 */
#include "platform/base/runfolders.h"

#include "platform/base/fd.h"
#include "platform/base/leftovers.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace varelune::base {

namespace {

constexpr const char *kWindowKeys[] = {"main", "rip"};
// Room for two lines, one per key: a path shorter than PATH_MAX plus the key, a space and a
// newline. Bytes past this are not read.
constexpr std::size_t kLargestFile = 2 * (PATH_MAX + 8);

const char *keyOf(RunWindow window) {
  // Any window other than Main maps to "rip".
  return kWindowKeys[window == RunWindow::Main ? 0 : 1];
}

std::string dataFolder() {
  const char *data = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored, so the lookup falls back to HOME, and then to an empty result.
  if (data && data[0] == '/') return data;
  const char *home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}

// Each folder on the way, private where we make it.
bool makeFolders(const std::string &path) {
  // The search starts at index 2, so the root "/" is never made. For "/a/b" it makes "/a", then
  // the whole path once find returns npos. An existing folder (EEXIST) is accepted and keeps its
  // own permissions.
  for (std::size_t slash = 1; slash != std::string::npos;) {
    slash = path.find('/', slash + 1);
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string absolute(const std::string &folder) {
  char resolved[PATH_MAX];
  // realpath needs an existing folder. A missing folder keeps an absolute path as given or gets
  // the working folder prefixed, and the result is empty when even getcwd fails.
  if (::realpath(folder.empty() ? "." : folder.c_str(), resolved)) return resolved;
  if (!folder.empty() && folder[0] == '/') return folder;
  char here[PATH_MAX];
  return ::getcwd(here, sizeof here) ? std::string(here) + "/" + folder : std::string();
}

// "key folder" lines, at most one per window.
std::vector<std::pair<std::string, std::string>> readLines() {
  std::vector<std::pair<std::string, std::string>> lines;
  const std::string file = runFoldersFile();
  if (file.empty()) return lines;
  // Never waits: a FIFO or a device put in its place is not read.
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return lines;
  std::string text(kLargestFile, '\0');
  // The string shrinks to the bytes actually read.
  text.resize(readFull(fd.get(), text.data(), text.size()));
  // Only lines ended by a newline are taken, so a last unterminated line is dropped.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = text.substr(start, end - start);
    const auto space = line.find(' ');
    // Needs a nonempty absolute folder after the first space. Unknown keys are dropped here, so
    // they disappear at the next rewrite.
    if (space == std::string::npos || line.size() <= space + 1 || line[space + 1] != '/') continue;
    const std::string key = line.substr(0, space);
    if (std::find(std::begin(kWindowKeys), std::end(kWindowKeys), key) != std::end(kWindowKeys))
      lines.emplace_back(key, line.substr(space + 1));
  }
  return lines;
}

}  // namespace

std::string runFoldersFile() {
  const std::string data = dataFolder();
  return data.empty() ? std::string() : data + "/varelune/last-run-folders";
}

void rememberRunFolder(RunWindow window, const std::string &folder) {
  const std::string path = absolute(folder);
  // A newline would split the line format. The PATH_MAX limit keeps each line within what
  // readLines reads.
  if (path.empty() || path.size() >= PATH_MAX || path.find('\n') != std::string::npos) return;
  auto lines = readLines();
  const std::string key = keyOf(window);
  const auto same = [&](const auto &line) { return line.first == key; };
  // An unchanged entry leaves the file unwritten.
  if (std::any_of(lines.begin(), lines.end(),
                  [&](const auto &line) { return line.first == key && line.second == path; }))
    return;
  // Removes every earlier line for this key, duplicates included, before the new one is appended.
  lines.erase(std::remove_if(lines.begin(), lines.end(), same), lines.end());
  lines.emplace_back(key, path);
  std::string text;
  for (const auto &[name, value] : lines) text += name + " " + value + "\n";
  const std::string file = runFoldersFile();
  const std::string folderOfFile = file.substr(0, file.rfind('/'));
  if (file.empty() || !makeFolders(folderOfFile)) return;
  // Whole or not at all: another start may read it meanwhile.
  std::string temporary = folderOfFile + "/.last-run-folders-XXXXXX";
  // The temporary sits in the same folder, so the rename replaces the file in one step.
  const UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return;
  if (!writeAll(fd.get(), text.data(), text.size()) ||
      ::rename(temporary.c_str(), file.c_str()) != 0)
    ::unlink(temporary.c_str());
}

std::vector<std::string> rememberedRunFolders() {
  std::vector<std::string> folders;
  // Keeps first-seen order, so a folder shared by both windows is swept once.
  for (const auto &line : readLines())
    if (std::find(folders.begin(), folders.end(), line.second) == folders.end())
      folders.push_back(line.second);
  return folders;
}

int sweepRememberedRunFolders() {
  int removed = 0;
  for (const std::string &folder : rememberedRunFolders())
    removed += removeLeftoverTemporaries(folder);
  return removed;
}

void sweepRememberedRunFoldersInBackground() {
  // Detached: the sweep runs on without anyone joining it, and leaves removeLeftoverTemporaries to
  // cope with the process ending meanwhile.
  std::thread(sweepRememberedRunFolders).detach();
}

}  // namespace varelune::base
