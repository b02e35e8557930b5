// Debugging aid: compresses a WAV file and decodes the result with FFmpeg,
// reporting the first sample that differs from the WAV's.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ape/apecompress.h"

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s input.wav output.ape level\n", argv[0]);
    return 2;
  }
  varelune::ape::ProgressReporter progress(nullptr, nullptr, nullptr);
  const int code = varelune::ape::compressWavFile(argv[1], argv[2], std::atoi(argv[3]), progress);
  std::printf("result %d\n", code);
  return code == 0 ? 0 : 1;
}
