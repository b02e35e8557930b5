// TtaEnc: the True Audio encoder and decoder of the program's command
// lines, over FFmpeg's TTA codec.
//   TtaEnc -e INPUT.wav -o OUTPUT.tta
//   TtaEnc -d INPUT.tta -o OUTPUT.wav
#include <fcntl.h>

#include "platform/base/fd.h"
#include "platform/base/wavheader.h"
#include "plugins/common/adapter.h"
#include "plugins/common/decodetowav.h"
#include "plugins/common/realprograms.h"

using namespace varelune::plugins;

namespace {

const Adapter kTtaEnc("TtaEnc",
                      "  TtaEnc -e INPUT.wav -o OUTPUT.tta\n"
                      "  TtaEnc -d INPUT.tta -o OUTPUT.wav\n");

// FFmpeg's TTA encoder keeps 24 bits: deeper or float samples would lose
// their low bits with a success. Empty when the input may go to it (what is
// no WAV at all FFmpeg reports itself).
std::string tooDeep(const std::string &input) {
  const varelune::base::UniqueFd fd(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return {};
  const auto header = varelune::base::readWavHeader(fd.get());
  if (!header) return {};
  const varelune::base::WavFormat &format = header.value.format;
  if (format.formatTag == varelune::base::kWavFormatFloat)
    return "float samples: TTA holds integer samples of at most 24 bits";
  if (format.formatTag == varelune::base::kWavFormatPcm && format.bits > 24)
    return std::to_string(format.bits) + "-bit samples: TTA holds at most 24 bits";
  return {};
}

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
  // Refused before any output exists.
  if (words[0] == "-e")
    if (const std::string why = tooDeep(words[1]); !why.empty()) return kTtaEnc.fail(why);
  PendingFile output;
  if (const int status = kTtaEnc.prepare(output, words[3], words[1])) return status;
  return words[0] == "-e" ? encode(words[1], output) : decodeInto(kTtaEnc, words[1], "tta", output);
}
