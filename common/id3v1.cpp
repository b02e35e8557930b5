#include "common/id3v1.h"

#include "common/genres.h"
#include "platform/base/codepage.h"

#include <QByteArray>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varelune {
namespace {

constexpr int kTextField = 30;
constexpr int kYearField = 4;

// A descriptor closed on every path.
class File {
 public:
  File(const QString &path, int flags)
      : fd_(::open(path.toUtf8().constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File &) = delete;
  File &operator=(const File &) = delete;
  int fd() const { return fd_; }
  // Open, a plain file, and its size.
  bool plainFile(off_t *size, mode_t *mode = nullptr) const {
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    *size = info.st_size;
    if (mode) *mode = info.st_mode;
    return true;
  }

 private:
  int fd_;
};

// The text in the ANSI code page, cut to width bytes at a character's end
// and padded with spaces.
QByteArray field(const QString &text, int width) {
  QByteArray bytes = toAnsi(text, width);
  bytes.append(width - bytes.size(), ' ');
  return bytes;
}

bool writeAll(int fd, const QByteArray &bytes, off_t at) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t written =
        ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), at + done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

int HasID3v1Tag(const QString &path) {
  File file(path, O_RDONLY);
  off_t size = 0;
  if (!file.plainFile(&size)) return 2;
  if (size < kId3v1TagBytes) return 0;
  char head[3];
  if (::pread(file.fd(), head, sizeof head, size - kId3v1TagBytes) != sizeof head) return 0;
  return head[0] == 'T' && head[1] == 'A' && head[2] == 'G' ? 1 : 0;
}

QByteArray BuildID3v1Tag(const QString &title, const QString &artist, const QString &album,
                         const QString &year, const QString &comment, std::uint8_t genre) {
  QByteArray tag = QByteArrayLiteral("TAG");
  tag += field(title, kTextField);
  tag += field(artist, kTextField);
  tag += field(album, kTextField);
  tag += field(year, kYearField);
  tag += field(comment, kTextField);
  tag += static_cast<char>(GenreNumber(genre));
  return tag;
}

bool WriteID3v1Tag(const QString &path, const QString &title, const QString &artist,
                   const QString &album, const QString &year, const QString &comment,
                   std::uint8_t genre) {
  const bool tagged = HasID3v1Tag(path) == 1;
  File file(path, O_WRONLY);  // never created
  off_t size = 0;
  mode_t mode = 0;
  if (!file.plainFile(&size, &mode)) return false;
  // A read-only file stays as it is, also for a user who could write it.
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  const QByteArray tag = BuildID3v1Tag(title, artist, album, year, comment, genre);
  const off_t at = tagged ? size - kId3v1TagBytes : size;
  if (writeAll(file.fd(), tag, at)) return true;
  // A tag half appended is taken back; the file keeps its old length.
  if (!tagged && ::ftruncate(file.fd(), size) != 0) return false;
  return false;
}

}  // namespace varelune
