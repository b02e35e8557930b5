#include "platform/base/pendingfile.h"

#include "platform/base/committoken.h"
#include "platform/base/exitcleanup.h"
#include "platform/base/leftovers.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace varelune::base {

namespace {

// Temporary paths a fatal signal must still remove; a fixed table so the
// handler touches no allocator.
constexpr int kSlots = 16;
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 claimed, 2 holds its paths
  char path[PATH_MAX];
  char stem[PATH_MAX];  // empty when the stem is the file itself
};
Slot gSlots[kSlots];

int claimSlot(const std::string &path, const std::string &stem) {
  if (path.size() >= PATH_MAX || stem.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (gSlots[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
      std::memcpy(gSlots[i].stem, stem.c_str(), stem.size() + 1);
      gSlots[i].state.store(2);
      return i;
    }
  }
  return -1;
}

void releaseSlot(int &slot) {
  if (slot >= 0) gSlots[slot].state.store(0);
  slot = -1;
}

// The process umask without changing it (other threads may create files).
mode_t currentUmask() {
  if (FILE *status = std::fopen("/proc/self/status", "re")) {
    char line[128];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status))
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

Status failure(const std::string &what, int error) {
  return Status::failure(error != 0 ? error : EIO, what + ": " + std::strerror(error));
}

}  // namespace

std::string folderOfPath(const std::string &path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOfPath(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

PendingFile::~PendingFile() {
  discard();
}

Status PendingFile::create(const std::string &finalPath, const std::string &suffix) {
  discard();
  final_ = finalPath;
  failed_ = targetExisted_ = false;
  const std::string name = nameOfPath(finalPath);
  if (name.empty() || name == "." || name == "..")
    return Status::failure(EINVAL, "no output file name given");
  if (!suffix.empty() && !isTemporarySuffix(suffix))
    return Status::failure(EINVAL, "no temporary name can end in " + suffix);
  const std::string folder = folderOfPath(finalPath);
  // A program that ends by any means leaves no temporary in the user's folders.
  addExitCleanup(&PendingFile::removeAllFromSignal);
  for (int attempt = 0; attempt < 16 && temporary_.empty(); ++attempt) {
    const FatalSignalsBlocked blocked;
    std::string stem;
    UniqueFd held(makeHeldTemporaryStem(folder, stem));
    int error = errno;
    if (!held) return failure("cannot write in " + folder, error);
    if (suffix.empty()) {
      fd_.reset(::fcntl(held.get(), F_DUPFD_CLOEXEC, 0));
      if (!fd_) {
        error = errno;
        ::unlink(stem.c_str());
        return failure("cannot write in " + folder, error);
      }
      temporary_ = stem;
      stem_.clear();
    } else {
      // Made only now that the stem is held: no sweep can take it. Its path
      // goes to outside programs, which may put a file of theirs in its place.
      base::recordProgramName(held.get(), suffix);
      const std::string path = stem + suffix;
      fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (fd_) markTemporary(fd_.get());
      if (!fd_) {
        error = errno;
        ::unlink(stem.c_str());
        if (error == EEXIST) continue;  // a leftover of that name: another stem
        return failure("cannot write in " + folder, error);
      }
      temporary_ = path;
      stem_ = stem;
    }
    hold_ = std::move(held);
    slot_ = claimSlot(temporary_, stem_);
  }
  if (temporary_.empty()) return failure("cannot write in " + folder, EEXIST);
  // mkstemp makes the file 0600; give it what a new file gets.
  ::fchmod(fd_.get(), 0666 & ~currentUmask());
  return Status::success();
}

bool PendingFile::recordProgramName(const std::string &suffix) {
  return hold_ && base::recordProgramName(hold_.get(), suffix);
}

bool PendingFile::write(const void *data, std::size_t size) {
  if (failed_ || !fd_) return false;
  if (!writeAll(fd_.get(), data, size)) failed_ = true;
  return !failed_;
}

bool PendingFile::writeAt(std::uint64_t offset, const void *data, std::size_t size) {
  if (failed_ || !fd_) return false;
  if (!writeAllAt(fd_.get(), offset, data, size)) failed_ = true;
  return !failed_;
}

namespace {

// fsync, where the file system has one.
bool syncData(int fd) {
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// What the temporary file holds, written through our descriptor `fd` or by
// its path by an outside program after we closed ours, on the disk before
// the final name can take it; the descriptor is closed. 0 or an errno.
int syncAndClose(UniqueFd &fd, const std::string &temporary) {
  UniqueFd file(fd ? fd.release() : ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  // Any descriptor of the file syncs it; a umask may have left it write-only.
  if (!file && errno == EACCES)
    file.reset(::open(temporary.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file) return errno;
  int error = syncData(file.get()) ? 0 : errno;
  if (!file.reset() && error == 0) error = errno;
  return error;
}

// A rename is only lasting once its folder is synced too; best effort, as
// the file under either name is whole by then.
void syncFolder(const std::string &folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Status PendingFile::close() {
  if (!fd_) return Status::success();
  // Not synced here: an outside program often writes the file next, and
  // commit() syncs whatever it holds then.
  if (!fd_.reset()) failed_ = true;
  return failed_ ? failure("cannot write " + final_, errno) : Status::success();
}

Status PendingFile::renameOntoFinal(Replace replace, ino_t inode) {
  if (replace == Replace::Allowed) {
    if (::rename(temporary_.c_str(), final_.c_str()) != 0)
      return failure("cannot write " + final_, errno);
  } else if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, final_.c_str(),
                         RENAME_NOREPLACE) != 0) {
    // File systems without the no-replace rename: a hard link refuses an
    // existing target just the same.
    const int error = errno;
    if (error == EEXIST || (::link(temporary_.c_str(), final_.c_str()) != 0 && errno == EEXIST)) {
      targetExisted_ = true;
      return failure("cannot write " + final_, EEXIST);
    }
    struct stat linked {};
    if (::lstat(final_.c_str(), &linked) != 0 || linked.st_ino != inode)
      return failure("cannot write " + final_, error);
    ::unlink(temporary_.c_str());
  }
  return Status::success();
}

Status PendingFile::commit(Replace replace) {
  if (temporary_.empty()) return Status::failure(ENOENT, "no output was written");
  if (failed_) return Status::failure(EIO, "cannot write " + final_);
  if (const int error = syncAndClose(fd_, temporary_); error != 0) {
    failed_ = true;
    return failure(
        error == ENOENT ? "the output of " + final_ + " is gone" : "cannot write " + final_, error);
  }
  struct stat info {};
  if (::lstat(temporary_.c_str(), &info) != 0)
    return failure("the output of " + final_ + " is gone", errno);
  // An encoder of ours keeps nothing the program that runs it did not finish.
  Status renamed = Status::success();
  const bool kept = keepIfCommitted([&] {
    // Not while the program is ending on another thread: that one may have
    // put an older file back under the name already.
    const FatalSignalsBlocked blocked;
    renamed = renameOntoFinal(replace, info.st_ino);
    return static_cast<bool>(renamed);
  });
  if (!renamed) return renamed;
  if (!kept) return Status::failure(ECANCELED, "the output of " + final_ + " was abandoned");
  // The user's file now: no mark of a temporary stays on it.
  ::lremovexattr(final_.c_str(), kTemporaryMark);
  release(false);
  syncFolder(folderOfPath(final_));
  return Status::success();
}

void PendingFile::discard() {
  release(true);
}

void PendingFile::release(bool removeFile) {
  fd_.reset();
  // Gone before they leave the table: a signal meanwhile still removes them.
  if (removeFile && !temporary_.empty()) ::unlink(temporary_.c_str());
  // The stem last, and held until then: no sweep takes a group half removed.
  if (!stem_.empty()) ::unlink(stem_.c_str());
  releaseSlot(slot_);
  hold_.reset();
  temporary_.clear();
  stem_.clear();
}

void PendingFile::removeAllFromSignal() {
  for (Slot &slot : gSlots) {
    if (slot.state.load() != 2) continue;
    ::unlink(slot.path);
    if (slot.stem[0] != '\0') ::unlink(slot.stem);
  }
}

bool isSameFile(const std::string &a, const std::string &b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace varelune::base
