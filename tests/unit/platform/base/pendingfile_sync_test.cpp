// What a commit keeps is on the disk when the name takes it: written
// through our descriptor or by its path by an outside program after we
// closed ours. Read from the page cache's own count of a file's dirty pages
// (cachestat, from Linux 6.5), on the disk the temporary folders are on, and
// on every kernel from the order of the process's syncs and renames: the
// file synced before the rename, its folder after it.
#include "platform/base/pendingfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/base/fd.h"
#include "tests/support/fixtures.h"
#include "tests/tools/syncorder.h"

using testing_support::DiskCall;
using varelune::base::PendingFile;
using varelune::base::UniqueFd;

namespace {

struct CacheRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // to the end
};

struct CacheStat {
  std::uint64_t cached = 0;
  std::uint64_t dirty = 0;
  std::uint64_t writeback = 0;
  std::uint64_t evicted = 0;
  std::uint64_t recentlyEvicted = 0;
};

constexpr long kCachestat = 451;

// Pages of the file not yet on the disk (dirty or being written); -1 when
// the kernel cannot tell.
long long unsyncedPages(const std::string &path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  CacheRange range;
  CacheStat stat;
  if (!file || ::syscall(kCachestat, file.get(), &range, &stat, 0) != 0) return -1;
  return static_cast<long long>(stat.dirty + stat.writeback);
}

enum class Writer { OurDescriptor, OutsideProgramByPath };

std::string nameOf(Writer writer) {
  return writer == Writer::OurDescriptor ? "OurDescriptor" : "OutsideProgramByPath";
}

void PrintTo(Writer writer, std::ostream *out) {
  *out << nameOf(writer);
}

class PendingFileSync : public ::testing::TestWithParam<Writer> {};

TEST_P(PendingFileSync, CommitKeepsOnlyWhatIsOnTheDisk) {
  QTemporaryDir dir;
  const std::string finalPath = dir.path().toStdString() + "/song.mp3";
  PendingFile file;
  ASSERT_TRUE(file.create(finalPath));
  const std::vector<char> data(8 << 20, 'x');
  if (GetParam() == Writer::OurDescriptor) {
    ASSERT_TRUE(file.write(data.data(), data.size()));
  } else {
    // As an adapter does: ours closed, then the real program writes the
    // path. (Not truncated: ext4 starts writing back a file truncated and
    // rewritten when it is closed, which would hide the missing sync.)
    ASSERT_TRUE(file.close());
    const UniqueFd program(::open(file.path().c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(program);
    ASSERT_TRUE(varelune::base::writeAll(program.get(), data.data(), data.size()));
  }
  const long long before = unsyncedPages(file.path());
  if (before < 0) GTEST_SKIP() << "the kernel does not count a file's dirty pages";
  // Written back already by the machine's own flushing: nothing to show.
  if (before == 0) GTEST_SKIP() << "the data was flushed before the commit";

  ASSERT_TRUE(file.commit());
  EXPECT_EQ(unsyncedPages(finalPath), 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, PendingFileSync,
                         ::testing::Values(Writer::OurDescriptor, Writer::OutsideProgramByPath),
                         [](const auto &info) { return nameOf(info.param); });

struct OrderCase {
  Writer writer;
  PendingFile::Replace replace;
};

std::string nameOf(const OrderCase &order) {
  return nameOf(order.writer) +
         (order.replace == PendingFile::Replace::Allowed ? "Replacing" : "NeverReplacing");
}

void PrintTo(const OrderCase &order, std::ostream *out) {
  *out << nameOf(order);
}

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool is(const DiskCall &call) const { return call.device == device && call.inode == inode; }
};

FileId idOf(const std::string &path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  return {info.st_dev, info.st_ino};
}

// Where in `calls` the first call of `kind` on `file` at or after `from`
// is; -1 for none.
long indexOf(const std::vector<DiskCall> &calls, DiskCall::Kind kind, const FileId &file,
             std::size_t from = 0) {
  for (std::size_t i = from; i < calls.size(); ++i)
    if (calls[i].kind == kind && file.is(calls[i])) return static_cast<long>(i);
  return -1;
}

class PendingFileSyncOrder : public ::testing::TestWithParam<OrderCase> {};

// Written, then the file synced, the rename, and the folder synced: a power
// cut at any point leaves the older file or the whole new one.
TEST_P(PendingFileSyncOrder, FileSyncedBeforeTheRenameAndFolderAfter) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string finalPath = folder + "/song.mp3";
  PendingFile file;
  ASSERT_TRUE(file.create(finalPath));
  const std::vector<char> data(64 << 10, 'x');
  if (GetParam().writer == Writer::OurDescriptor) {
    ASSERT_TRUE(file.write(data.data(), data.size()));
  } else {
    ASSERT_TRUE(file.close());
    const UniqueFd program(::open(file.path().c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(program);
    ASSERT_TRUE(varelune::base::writeAll(program.get(), data.data(), data.size()));
  }
  const FileId temporary = idOf(file.path());
  const FileId folderId = idOf(folder);
  ASSERT_NE(temporary.inode, 0u);
  testing_support::takeDiskCalls();  // only the commit's own

  ASSERT_TRUE(file.commit(GetParam().replace));
  const std::vector<DiskCall> calls = testing_support::takeDiskCalls();
  const long renamed = indexOf(calls, DiskCall::Kind::Rename, temporary);
  const long synced = indexOf(calls, DiskCall::Kind::Sync, temporary);
  ASSERT_GE(renamed, 0) << "no rename of the temporary seen (" << calls.size() << " calls)";
  EXPECT_GE(synced, 0) << "the data is never synced";
  EXPECT_LT(synced, renamed) << "the data is synced only after the name takes it";
  EXPECT_GE(indexOf(calls, DiskCall::Kind::Sync, folderId, static_cast<std::size_t>(renamed) + 1),
            0)
      << "the folder is not synced after the rename";
  EXPECT_EQ(testing_support::readFile(QString::fromStdString(finalPath)).size(),
            static_cast<qsizetype>(data.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, PendingFileSyncOrder,
    ::testing::Values(OrderCase{Writer::OurDescriptor, PendingFile::Replace::Allowed},
                      OrderCase{Writer::OutsideProgramByPath, PendingFile::Replace::Allowed},
                      OrderCase{Writer::OurDescriptor, PendingFile::Replace::Never},
                      OrderCase{Writer::OutsideProgramByPath, PendingFile::Replace::Never}),
    [](const auto &info) { return nameOf(info.param); });

}  // namespace
