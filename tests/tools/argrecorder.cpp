// argrecorder: a stand-in outside program for tests. It records how it was
// started and does nothing else. Driven by environment variables:
//   VARELUNE_ARGRECORDER_OUT    append one record per run: the argument count
//                               in decimal, then every argument (argv[0]
//                               first), each ended by a NUL byte
//   VARELUNE_ARGRECORDER_STDIN  write everything read on standard input there
//   VARELUNE_ARGRECORDER_FDS    write the descriptors open at start, one per line
//   VARELUNE_ARGRECORDER_CWD    write the working folder there
//   VARELUNE_ARGRECORDER_SLEEP_MS  wait that long before ending
//   VARELUNE_ARGRECORDER_EXIT   the exit code (default 0)
// tests/tools/argrecorder.h reads the records back. Binary: tests/bin/argrecorder.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

const char *env(const char *name) {
  const char *value = std::getenv(name);
  return value && *value ? value : nullptr;
}

bool writeFile(const char *path, const std::string &bytes, bool append) {
  FILE *file = std::fopen(path, append ? "ab" : "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// Taken before this program opens anything of its own.
std::string openDescriptors() {
  std::vector<int> fds;
  DIR *dir = opendir("/proc/self/fd");
  if (!dir) return {};
  const int own = dirfd(dir);
  while (const dirent *entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) fds.push_back(fd);
  }
  closedir(dir);
  std::string text;
  for (int fd : fds) text += std::to_string(fd) + "\n";
  return text;
}

std::string readAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes;
}

}  // namespace

int main(int argc, char **argv) {
  const std::string descriptors = openDescriptors();
  int failures = 0;
  if (const char *path = env("VARELUNE_ARGRECORDER_FDS"))
    failures += !writeFile(path, descriptors, false);
  if (const char *path = env("VARELUNE_ARGRECORDER_OUT")) {
    std::string record = std::to_string(argc);
    record.push_back('\0');
    for (int i = 0; i < argc; ++i) {
      record += argv[i];
      record.push_back('\0');
    }
    failures += !writeFile(path, record, true);
  }
  if (const char *path = env("VARELUNE_ARGRECORDER_CWD")) {
    char folder[4096];
    failures += !(getcwd(folder, sizeof folder) && writeFile(path, folder, false));
  }
  if (const char *path = env("VARELUNE_ARGRECORDER_STDIN"))
    failures += !writeFile(path, readAll(STDIN_FILENO), false);
  if (const char *ms = env("VARELUNE_ARGRECORDER_SLEEP_MS")) {
    const long value = std::atol(ms);
    timespec pause{value / 1000, (value % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
  }
  if (failures) return 125;
  const char *code = env("VARELUNE_ARGRECORDER_EXIT");
  return code ? std::atoi(code) : 0;
}
