#include "platform/audio/programfeed.h"

#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <fstream>

namespace varelune::audio {

namespace {

// An ID3v2 tag before "fLaC": its whole size, else 0.
std::uint64_t id3Size(const unsigned char *head) {
  if (head[0] != 'I' || head[1] != 'D' || head[2] != '3') return 0;
  const std::uint64_t size = (std::uint64_t(head[6] & 0x7F) << 21) |
                             (std::uint64_t(head[7] & 0x7F) << 14) |
                             (std::uint64_t(head[8] & 0x7F) << 7) | (head[9] & 0x7F);
  return 10 + size + ((head[5] & 0x10) ? 10 : 0);
}

}  // namespace

FlacStreamInfo flacStreamInfo(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[42] = {};
  if (!in.read(reinterpret_cast<char *>(head), 10)) return {};
  const std::uint64_t skip = id3Size(head);
  in.seekg(static_cast<std::streamoff>(skip));
  if (!in.read(reinterpret_cast<char *>(head), sizeof head)) return {};
  // "fLaC", then the first block: STREAMINFO (type 0) of 34 bytes.
  if (head[0] != 'f' || head[1] != 'L' || head[2] != 'a' || head[3] != 'C') return {};
  if ((head[4] & 0x7F) != 0) return {};
  const unsigned char *info = head + 8;
  FlacStreamInfo found;
  found.bits = (((info[12] & 0x01) << 4) | (info[13] >> 4)) + 1;
  found.samples = (std::uint64_t(info[13] & 0x0F) << 32) | (std::uint64_t(info[14]) << 24) |
                  (std::uint64_t(info[15]) << 16) | (std::uint64_t(info[16]) << 8) | info[17];
  return found;
}

std::unique_ptr<ProgramFeed> ProgramFeed::decodeFlac(const std::string &path) {
  // A name that begins with "-" must not be read as a switch.
  const std::string file = !path.empty() && path[0] == '-' ? "./" + path : path;
  SpawnOptions options;
  options.output = SpawnOptions::Output::Pipe;
  ChildProcess child = spawnProcess({VARELUNE_FLAC_PROGRAM, "-d", "-c", "-s", file}, options);
  if (!child.valid()) return nullptr;
  return std::unique_ptr<ProgramFeed>(new ProgramFeed(std::move(child)));
}

std::string ProgramFeed::url() const {
  return "pipe:" + std::to_string(child_.outputFd());
}

bool ProgramFeed::endedWhole() {
  char scratch[4096];
  for (;;) {
    const ssize_t got = ::read(child_.outputFd(), scratch, sizeof scratch);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
  }
  return child_.waitForExit().succeeded();
}

}  // namespace varelune::audio
