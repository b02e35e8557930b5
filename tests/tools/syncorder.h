#pragma once

#include <sys/types.h>

#include <vector>

namespace testing_support {

// What the process asked of the disk, in order, as the interposer of
// fsync, fdatasync, the renames and the hard links (syncorder.cpp) saw it: a shared object
// linked into the test, found before the C library.
struct DiskCall {
  // Rename: a rename, or a hard link (the road of a file system without a
  // rename that refuses to replace): a name takes the file.
  enum class Kind { Sync, Rename };
  Kind kind;
  dev_t device;  // of the file synced, or of the file renamed
  ino_t inode;
};

// The calls that succeeded since the last take, and forgets them.
std::vector<DiskCall> takeDiskCalls();

}  // namespace testing_support
