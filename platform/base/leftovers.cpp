#include "platform/base/leftovers.h"

#include "platform/base/fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <map>
#include <vector>

namespace varelune::base {

namespace {

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What follows the stem in the name of a group's other files: a temporary
// suffix, or ".tmp" and one (an outside program's own).
bool isGroupSuffix(const std::string &rest) {
  return isTemporarySuffix(rest) ||
         (rest.compare(0, 4, ".tmp") == 0 && isTemporarySuffix(rest.substr(4)));
}

bool isStemName(const std::string &name) {
  if (name.size() < kTemporaryStemLength || name.compare(0, 4, kTemporaryPrefix) != 0) return false;
  for (std::size_t i = 4; i < kTemporaryStemLength; ++i)
    if (!isLetterOrDigit(name[i])) return false;
  return true;
}

bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A regular file of this user under that name, not a link.
bool isOwnFile(const struct stat &info) {
  return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

bool hasMark(int fd) {
  char value = 0;
  return ::fgetxattr(fd, kTemporaryMark, &value, sizeof value) == 1 && value == '1';
}

std::string pathIn(const std::string &folder, const std::string &name) {
  return (folder.empty() ? std::string(".") : folder) + "/" + name;
}

// Makes `path` anew (as O_EXCL would), open for reading and writing, and
// marked before any name shows it: a program killed in between leaves
// nothing, rather than an unmarked file no sweep may take. Where the file
// system has no unnamed files, the mark follows the name at once.
int createMarked(const std::string &path) {
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const int unnamed =
      ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    markTemporary(unnamed);
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return unnamed;
    const int error = errno;
    ::close(unnamed);
    if (error != ENOENT && error != EPERM && error != EOPNOTSUPP) {
      errno = error;
      return -1;
    }
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) markTemporary(fd);
  return fd;
}

// Six letters or digits, as mkstemp would choose them.
std::string randomLetters() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    static std::atomic<unsigned> counter{0};
    const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + counter++ * 40503u +
                          static_cast<unsigned>(::time(nullptr));
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string letters;
  for (unsigned char byte : bytes) letters += kLetters[byte % (sizeof kLetters - 1)];
  return letters;
}

struct HeldStem {
  UniqueFd fd;
  bool made = false;  // by the sweep, for a group whose stem was gone
};

// Opens the stem of a group and holds it, or makes it when the group has
// none (its writer ended), so that nobody can start a group of that name
// meanwhile. Invalid when the group is held, or not ours, or the file
// system keeps no locks.
HeldStem holdStem(int folder, const std::string &folderPath, const std::string &stem) {
  // For writing: where flock is a byte-range lock (NFS), an exclusive one needs it.
  HeldStem held{
      UniqueFd(::openat(folder, stem.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC))};
  if (!held.fd && errno == ENOENT) {
    // Marked: should the sweep end here, the next one removes what it made.
    held.fd.reset(createMarked(pathIn(folderPath, stem)));
    held.made = held.fd.valid();
  }
  struct stat opened {
  }, named{};
  if (!held.fd || ::fstat(held.fd.get(), &opened) != 0 || !isOwnFile(opened)) return {};
  const bool locked = ::flock(held.fd.get(), LOCK_EX | LOCK_NB) == 0;
  // Another sweep may have removed it (and a writer made a new one) between
  // the open and the lock.
  if (locked && ::fstatat(folder, stem.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      sameFile(opened, named))
    return held;
  if (held.made && !locked) ::unlinkat(folder, stem.c_str(), 0);
  return {};
}

// A regular file of ours under that name, with the mark when `marked`.
bool isOwnName(int folder, const std::string &folderPath, const std::string &name, bool marked) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && isOwnFile(info) &&
         (!marked || isMarkedTemporary(pathIn(folderPath, name)));
}

// The suffixes a stem records for outside programs, "/" between them.
constexpr std::size_t kLargestRecord = 512;

std::vector<std::string> recordedNames(int stem) {
  char value[kLargestRecord];
  const ssize_t size = ::fgetxattr(stem, kProgramNames, value, sizeof value);
  std::vector<std::string> names;
  for (std::size_t start = 0; size > 0 && start <= static_cast<std::size_t>(size);) {
    std::size_t end = start;
    while (end < static_cast<std::size_t>(size) && value[end] != '/') ++end;
    if (end > start) names.emplace_back(value + start, end - start);
    start = end + 1;
  }
  return names;
}

int removeGroup(int folder, const std::string &folderPath, const std::string &stem,
                const std::vector<std::string> &names) {
  struct stat info {};
  const bool stemThere = ::fstatat(folder, stem.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  // A stem we did not mark (a user's ".vl-backup", an older version's file)
  // keeps its whole group; without a stem, only names marked themselves go.
  if (stemThere && !isOwnName(folder, folderPath, stem, true)) return 0;
  std::vector<std::string> candidates;
  for (const std::string &name : names)
    if (name != stem && isOwnName(folder, folderPath, name, !stemThere)) candidates.push_back(name);
  if (!stemThere && candidates.empty()) return 0;
  const HeldStem held = holdStem(folder, folderPath, stem);
  if (!held.fd) return 0;
  // The mark of the file held, not only of the one looked at: it may have been replaced.
  if (!held.made && !hasMark(held.fd.get())) return 0;
  const std::vector<std::string> recorded =
      held.made ? std::vector<std::string>() : recordedNames(held.fd.get());
  const auto isRecorded = [&](const std::string &name) {
    const std::string suffix = name.substr(kTemporaryStemLength);
    return std::find(recorded.begin(), recorded.end(), suffix) != recorded.end();
  };
  int removed = 0;
  // Marked, or written by an outside program under a name recorded for it:
  // a user's copy named like the group is neither.
  for (const std::string &name : candidates)
    if ((!stemThere || isRecorded(name) || isMarkedTemporary(pathIn(folderPath, name))) &&
        ::unlinkat(folder, name.c_str(), 0) == 0)
      ++removed;
  // The stem last: while it is there and held, no writer can take the group.
  if (::unlinkat(folder, stem.c_str(), 0) == 0 && !held.made) ++removed;
  return removed;
}

}  // namespace

int makeHeldTemporaryStem(const std::string &folder, std::string &stem) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string path = (folder == "/" ? folder : folder + "/") + kTemporaryPrefix + randomLetters();
    // Marked before the lock: a sweep that takes the new name first removes it too.
    const int fd = createMarked(path);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct stat opened {
    }, named{};
    // A file system without locks: nothing can sweep it either.
    const bool held = locked ? ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                                   sameFile(opened, named)
                             : errno != EWOULDBLOCK;
    if (held) {
      stem = std::move(path);
      return fd;
    }
    // A sweep took the new name before the lock did: the name is its to remove.
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

bool markTemporary(int fd) {
  return ::fsetxattr(fd, kTemporaryMark, "1", 1, 0) == 0;
}

bool recordProgramName(int fd, const std::string &suffix) {
  if (!isGroupSuffix(suffix)) return false;
  const std::vector<std::string> names = recordedNames(fd);
  if (std::find(names.begin(), names.end(), suffix) != names.end()) return true;
  std::string value = suffix;
  for (const std::string &name : names) value += "/" + name;
  return value.size() <= kLargestRecord &&
         ::fsetxattr(fd, kProgramNames, value.data(), value.size(), 0) == 0;
}

bool isMarkedTemporary(const std::string &path) {
  char value = 0;
  return ::lgetxattr(path.c_str(), kTemporaryMark, &value, sizeof value) == 1 && value == '1';
}

bool isTemporarySuffix(const std::string &suffix) {
  if (suffix.size() < 2 || suffix.size() > 9 || suffix[0] != '.') return false;
  for (std::size_t i = 1; i < suffix.size(); ++i)
    if (!isLetterOrDigit(suffix[i])) return false;
  return true;
}

bool isTemporaryName(const std::string &name) {
  if (!isStemName(name)) return false;
  const std::string rest = name.substr(kTemporaryStemLength);
  return rest.empty() || isGroupSuffix(rest);
}

std::string temporaryStem(const std::string &temporaryPath) {
  const auto slash = temporaryPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return temporaryPath.substr(0, nameStart + kTemporaryStemLength);
}

int removeLeftoverTemporaries(const std::string &folder) {
  DIR *listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!listing) return 0;
  std::map<std::string, std::vector<std::string>> groups;
  while (const dirent *entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (isTemporaryName(name)) groups[name.substr(0, kTemporaryStemLength)].push_back(name);
  }
  int removed = 0;
  for (const auto &[stem, names] : groups)
    removed += removeGroup(::dirfd(listing), folder, stem, names);
  ::closedir(listing);
  return removed;
}

}  // namespace varelune::base
