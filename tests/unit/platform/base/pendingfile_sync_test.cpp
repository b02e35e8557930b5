// What a commit keeps is on the disk when the name takes it: written
// through our descriptor or by its path by an outside program after we
// closed ours. Read from the page cache's own count of a file's dirty pages
// (cachestat), on the disk the temporary folders are on.
#include "platform/base/pendingfile.h"

#include <fcntl.h>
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

}  // namespace
