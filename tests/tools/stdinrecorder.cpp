// A stand-in for an outside encoder: records what it receives on standard
// input into the file named by its first argument, and its arguments into
// that name plus ".args", one a line.
//   stdinrecorder OUTPUT [--stop-after BYTES] [--exit CODE]
// --stop-after: stop reading (and exit) after that many bytes, as an
// encoder that dies in the middle would.

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  long long stopAfter = -1;
  int exitCode = 0;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--stop-after") == 0)
      stopAfter = std::atoll(argv[++i]);
    else if (std::strcmp(argv[i], "--exit") == 0)
      exitCode = std::atoi(argv[++i]);
  }
  const std::string argsPath = std::string(argv[1]) + ".args";
  if (FILE *args = std::fopen(argsPath.c_str(), "wb")) {
    for (int i = 0; i < argc; ++i) std::fprintf(args, "%s\n", argv[i]);
    std::fclose(args);
  }
  FILE *out = std::fopen(argv[1], "wb");
  if (!out) return 3;
  static char buffer[1 << 16];
  long long total = 0;
  for (;;) {
    std::size_t want = sizeof buffer;
    if (stopAfter >= 0) {
      if (total >= stopAfter) break;
      want = static_cast<std::size_t>(std::min<long long>(want, stopAfter - total));
    }
    const ssize_t got = read(STDIN_FILENO, buffer, want);
    if (got <= 0) break;
    std::fwrite(buffer, 1, static_cast<std::size_t>(got), out);
    total += got;
  }
  std::fclose(out);
  return exitCode;
}
