#include "plugins/common/outputroad.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/fd.h"

namespace varelune::plugins {

namespace {

using base::UniqueFd;

constexpr std::size_t kBlock = 1 << 16;

int fail(const std::string &who, const std::string &why) {
  std::fprintf(stderr, "%s: %s\n", who.c_str(), why.c_str());
  return 1;
}

std::string cannotWrite(const base::PendingFile &output, int error) {
  return "cannot write " + output.finalPath() + ": " + std::strerror(error);
}

// A write past the file-size limit fails as on a full disk, and a program
// that ignores the signal may go on: a file of that size may be cut.
bool atFileSizeLimit(off_t size) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         static_cast<rlim_t>(size) >= limit.rlim_cur;
}

UniqueFd openTemporary(const base::PendingFile &output) {
  return UniqueFd(::open(output.path().c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
}

int stream(const std::string &who, RealProgram &program, const base::PendingFile &output) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail(who, "cannot make a pipe");
  UniqueFd from(ends[0]), to(ends[1]);
  UniqueFd file = openTemporary(output);
  if (!file) return fail(who, cannotWrite(output, errno));
  program.setOutput(to.get());
  if (!program.start()) return program.wait();
  to.reset();
  std::vector<char> block(kBlock);
  int error = 0;
  for (;;) {
    const ssize_t got = ::read(from.get(), block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) break;
    if (got < 0 || !base::writeAll(file.get(), block.data(), static_cast<std::size_t>(got))) {
      error = errno != 0 ? errno : EIO;
      program.kill();
      break;
    }
  }
  from.reset();
  const int status = program.wait();
  if (error != 0) return fail(who, cannotWrite(output, error));
  if (status == 0 && !file.reset()) return fail(who, cannotWrite(output, errno));
  return status;
}

int memory(const std::string &who, RealProgram &program, const base::PendingFile &output) {
  const UniqueFd held(::memfd_create("output", MFD_CLOEXEC));
  if (!held)
    return fail(who, "cannot hold the output in memory: " + std::string(std::strerror(errno)));
  program.setOutput(held.get());
  program.start();
  if (const int status = program.wait(); status != 0) return status;
  struct stat info {};
  if (::fstat(held.get(), &info) != 0) return fail(who, cannotWrite(output, errno));
  if (atFileSizeLimit(info.st_size)) return fail(who, cannotWrite(output, EFBIG));
  UniqueFd file = openTemporary(output);
  if (!file) return fail(who, cannotWrite(output, errno));
  std::vector<char> block(kBlock);
  for (off_t offset = 0; offset < info.st_size;) {
    const ssize_t got = ::pread(held.get(), block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return fail(who, "cannot read the output back from memory");
    if (!base::writeAll(file.get(), block.data(), static_cast<std::size_t>(got)))
      return fail(who, cannotWrite(output, errno));
    offset += got;
  }
  return file.reset() ? 0 : fail(who, cannotWrite(output, errno));
}

// Whether the file system still takes a block after the output: 0 or the
// errno of the probe (ENOSPC, EDQUOT). The probe goes past the output's
// end and is cut off again. The file-size limit proves nothing here: a
// write of the program past it ended the program (SIGXFSZ).
int roomAfter(const base::PendingFile &output) {
  UniqueFd file(::open(output.path().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!file || ::fstat(file.get(), &info) != 0) return errno != 0 ? errno : EIO;
  const std::vector<char> probe(
      static_cast<std::size_t>(std::max<blksize_t>(info.st_blksize, 4096)));
  const bool taken = base::writeAllAt(file.get(), static_cast<std::uint64_t>(info.st_size),
                                      probe.data(), probe.size());
  const int error = taken || errno == EFBIG ? 0 : (errno != 0 ? errno : ENOSPC);
  // The output as the program left it, or no output at all.
  if (::ftruncate(file.get(), info.st_size) != 0) return errno;
  return error;
}

// No file system gives a file less room than this at a time.
constexpr off_t kSmallestBlock = 512;

// A write refused for want of room stops at the end of the last block the
// file system could give the file (a short write fills it, the next one
// fails): an output it cut ends on a block boundary with no block left
// after it. So an output that ends anywhere else is whole however little
// room it leaves, and one that ends on a boundary is whole where a block is
// still free after it. 0, or the errno that may have cut it.
int cutForWantOfRoom(const base::PendingFile &output, off_t size) {
  if (size % kSmallestBlock != 0) return 0;
  return roomAfter(output);
}

int byName(const std::string &who, RealProgram &program, const base::PendingFile &output) {
  program.start();
  if (const int status = program.wait(); status != 0) return status;
  struct stat info {};
  if (::lstat(output.path().c_str(), &info) != 0)
    return fail(who, "the output of " + output.finalPath() + " is gone");
  if (const int error = cutForWantOfRoom(output, info.st_size); error != 0)
    return fail(who, cannotWrite(output, error));
  return 0;
}

}  // namespace

int runOnRoad(const std::string &who, RealProgram &program, Road road,
              const base::PendingFile &output) {
  switch (road) {
    case Road::Stream:
      return stream(who, program, output);
    case Road::Memory:
      return memory(who, program, output);
    case Road::ByName:
      break;
  }
  return byName(who, program, output);
}

}  // namespace varelune::plugins
