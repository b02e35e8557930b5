// The measured side of the compression benchmark: our encoder as a program
// of its own, which like flac loads nothing it does not use (no Qt, no
// FFmpeg), so that the two programs are compared whole.
//   ape_encode LEVEL WAV APE
#include <cstdio>
#include <cstdlib>

#include "platform/ape/apecompress.h"
#include "platform/ape/errors.h"

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s LEVEL input.wav output.ape\n", argv[0]);
    return 2;
  }
  varelune::ape::ProgressReporter progress(nullptr, nullptr, nullptr);
  const int code = varelune::ape::compressWavFile(argv[2], argv[3], std::atoi(argv[1]), progress);
  if (code != varelune::ape::kSuccess) {
    std::fprintf(stderr, "%s: error %d\n", argv[0], code);
    return 1;
  }
  return 0;
}
