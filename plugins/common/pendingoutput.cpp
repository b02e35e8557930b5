/*
 * Writes an output under a hidden name beside its final path and moves it into place only on
 * commit. create() reserves the name by opening it with O_CREAT|O_EXCL, retrying with a fresh
 * random tag on a clash. It then closes the file so a real program can write it by path. commit()
 * renames whichever of that name, or that name plus the required extension, exists. discard(),
 * which the destructor runs unless commit succeeded, unlinks both.
 */
#include "plugins/common/pendingoutput.h"

#include "plugins/common/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace varelune::plugins {

namespace {

std::string folderOf(const std::string &path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // A file at the root keeps "/" instead of an empty folder; "a/b" gives "a".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomTag() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string tag;
  // sizeof counts the terminating null, so the -1 keeps the index within the 36 letters and
  // digits.
  for (int i = 0; i < 8; ++i) tag += letters[device() % (sizeof letters - 1)];
  return tag;
}

bool exists(const std::string &path) {
  struct stat info {};
  // lstat, so a symlink counts as present even when its target is gone.
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

PendingOutput::PendingOutput(std::string finalPath, std::string requiredExtension)
    : final_(std::move(finalPath)), extension_(std::move(requiredExtension)) {}

PendingOutput::~PendingOutput() {
  if (!committed_) discard();
}

bool PendingOutput::create(std::string &error) {
  if (final_.empty() || final_.back() == '/') {
    error = "no output file name given";
    return false;
  }
  std::string folder = folderOf(final_);
  // Only a folder without a trailing slash gets one: "/" stays "/", "out" becomes "out/".
  if (folder.back() != '/') folder += '/';
  std::string name = nameOf(final_);
  // Example: final "song" with ".wv" gives ".~" plus eight random characters plus "-song.wv";
  // "SONG.WV" is left as is, since the match ignores case.
  if (!extension_.empty() && !endsWithNoCase(name, extension_)) name += extension_;
  for (int attempt = 0; attempt < 20; ++attempt) {
    const std::string candidate = folder + ".~" + randomTag() + "-" + name;
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      temporary_ = candidate;
      return true;
    }
    // Only a name clash is retried; any other open failure ends at once with its reason.
    if (errno != EEXIST) {
      error = "cannot write in " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  error = "no free temporary name in " + folder;
  return false;
}

bool PendingOutput::commit(std::string &error) {
  if (temporary_.empty()) {
    error = "no output was written";
    return false;
  }
  // Some real programs add their extension to a name that lacks it.
  std::string written = temporary_;
  if (!exists(written) && !extension_.empty() && exists(written + extension_))
    written += extension_;
  // The temporary sits in the final folder, so rename replaces any older file in one step.
  if (std::rename(written.c_str(), final_.c_str()) != 0) {
    error = "cannot write " + final_ + ": " + std::strerror(errno);
    return false;
  }
  // From here the destructor leaves the file alone.
  committed_ = true;
  return true;
}

void PendingOutput::discard() {
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  // Both candidates go, since the program may have written the name with its extension added.
  if (!extension_.empty()) unlink((temporary_ + extension_).c_str());
  temporary_.clear();
}

bool sameFile(const std::string &a, const std::string &b) {
  struct stat first {
  }, second{};
  // Device and inode are compared, so two spellings or hard links of one file match, and a missing
  // path gives false.
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace varelune::plugins
