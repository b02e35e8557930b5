// TtaEnc: the True Audio encoder and decoder of the program's command
// lines, over FFmpeg's TTA codec.
//   TtaEnc -e INPUT.wav -o OUTPUT.tta
//   TtaEnc -d INPUT.tta -o OUTPUT.wav
#include "plugins/common/adapter.h"
#include "plugins/common/decodetowav.h"
#include "plugins/common/realprograms.h"

using namespace varelune::plugins;

namespace {

const Adapter kTtaEnc("TtaEnc",
                      "  TtaEnc -e INPUT.wav -o OUTPUT.tta\n"
                      "  TtaEnc -d INPUT.tta -o OUTPUT.wav\n");

int encode(const std::string &input, PendingFile &output) {
  const std::vector<std::string> arguments = {
      "-hide_banner",    "-nostdin", "-loglevel",     "error", "-y",   "-f",  "wav", "-i",
      ffmpegPath(input), "-vn",      "-map_metadata", "-1",    "-c:a", "tta", "-f",  "tta",
      "pipe:1"};
  return kTtaEnc.runInto(kFfmpegProgram, arguments, output, Road::Stream, Adapter::Errors::Fail);
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> words = wordsOf(argc, argv);
  if (words.size() != 4 || (words[0] != "-e" && words[0] != "-d") || words[2] != "-o")
    return kTtaEnc.refuse("unrecognised command line");
  PendingFile output;
  if (const int status = kTtaEnc.prepare(output, words[3], words[1])) return status;
  return words[0] == "-e" ? encode(words[1], output) : decodeInto(kTtaEnc, words[1], "tta", output);
}
