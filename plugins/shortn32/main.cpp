// Shortn32: Shorten encoder of the Plugins folder.
//   Shortn32 - OUTPUT        encodes the WAV stream on standard input
//   Shortn32 -x INPUT OUTPUT  decodes a Shorten file to a WAV file
#include <fcntl.h>
#include <unistd.h>

#include "plugins/common/adapter.h"
#include "plugins/common/decodetowav.h"
#include "plugins/common/process.h"
#include "plugins/shortn32/shortenfile.h"

using namespace varelune::plugins;

namespace {

// Usage text for the encode and decode forms.
const Adapter kShortn32("Shortn32",
                        "  Shortn32 - OUTPUT.shn          (WAV on standard input)\n"
                        "  Shortn32 -x INPUT.shn OUTPUT.wav\n");

int encode(const std::string &outputPath) {
  FdReader input(STDIN_FILENO);
  // Only 8- and 16-bit PCM is let through, the two sample types the Shorten encoder writes.
  const auto stream = readWavHeader(input, {8, 16});
  if (!stream) return kShortn32.fail(stream.status.message);
  PendingFile output;
  if (const varelune::Status created = output.create(outputPath); !created)
    return kShortn32.fail(created.message);
  guardOutput(output.path());
  // The encoder needs the raw descriptor because it rewrites the stream's beginning in place once
  // the real data size is known.
  const varelune::Status done = encodeShorten(input, stream.value, output.fd());
  if (!done) return kShortn32.fail(done.message);
  // The output is committed only after encoding succeeded; every earlier failure returns before
  // this point.
  return kShortn32.commit(output);
}

int decode(const std::string &inputPath, const std::string &outputPath) {
  PendingFile output;
  if (const int status = kShortn32.prepare(output, outputPath, inputPath)) return status;
  return decodeInto(kShortn32, inputPath, "shn", output);
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> words = wordsOf(argc, argv);
  // The word count and the first word choose the mode; any other shape is refused.
  if (words.size() == 2 && words[0] == "-") return encode(words[1]);
  if (words.size() == 3 && words[0] == "-x") return decode(words[1], words[2]);
  return kShortn32.refuse("unrecognised command line");
}
