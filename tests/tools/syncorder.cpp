// fsync, fdatasync, rename, renameat, renameat2, link and linkat of the C
// library, each
// recorded with the file it concerns when it succeeds. Linked into a test as
// a shared object, it is found before the C library, so calls from every
// part of the process (static libraries included) come here first.
#include "tests/tools/syncorder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace {

std::mutex gMutex;
std::vector<testing_support::DiskCall> gCalls;

template <typename Function>
Function next(const char *name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void record(testing_support::DiskCall::Kind kind, const struct stat &file) {
  const std::lock_guard<std::mutex> lock(gMutex);
  gCalls.push_back({kind, file.st_dev, file.st_ino});
}

int recordSync(int result, int fd) {
  struct stat file {};
  if (result == 0 && ::fstat(fd, &file) == 0) record(testing_support::DiskCall::Kind::Sync, file);
  return result;
}

// The file is known before the rename: its old name is gone after it.
template <typename Rename>
int recordRename(int directory, const char *oldPath, Rename rename) {
  struct stat file {};
  const bool known = ::fstatat(directory, oldPath, &file, AT_SYMLINK_NOFOLLOW) == 0;
  const int result = rename();
  if (result == 0 && known) record(testing_support::DiskCall::Kind::Rename, file);
  return result;
}

}  // namespace

namespace testing_support {

std::vector<DiskCall> takeDiskCalls() {
  const std::lock_guard<std::mutex> lock(gMutex);
  std::vector<DiskCall> calls;
  calls.swap(gCalls);
  return calls;
}

}  // namespace testing_support

extern "C" {

int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  return recordSync(real(fd), fd);
}

int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  return recordSync(real(fd), fd);
}

int rename(const char *oldPath, const char *newPath) noexcept {
  static const auto real = next<int (*)(const char *, const char *)>("rename");
  return recordRename(AT_FDCWD, oldPath, [&] { return real(oldPath, newPath); });
}

int renameat(int oldDirectory, const char *oldPath, int newDirectory,
             const char *newPath) noexcept {
  static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
  return recordRename(oldDirectory, oldPath,
                      [&] { return real(oldDirectory, oldPath, newDirectory, newPath); });
}

int renameat2(int oldDirectory, const char *oldPath, int newDirectory, const char *newPath,
              unsigned int flags) noexcept {
  static const auto real =
      next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
  return recordRename(oldDirectory, oldPath,
                      [&] { return real(oldDirectory, oldPath, newDirectory, newPath, flags); });
}

int link(const char *oldPath, const char *newPath) noexcept {
  static const auto real = next<int (*)(const char *, const char *)>("link");
  return recordRename(AT_FDCWD, oldPath, [&] { return real(oldPath, newPath); });
}

int linkat(int oldDirectory, const char *oldPath, int newDirectory, const char *newPath,
           int flags) noexcept {
  static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
  return recordRename(oldDirectory, oldPath,
                      [&] { return real(oldDirectory, oldPath, newDirectory, newPath, flags); });
}

}  // extern "C"
