// FAAC: the AAC encoder's command line as the program writes it, run on
// FFmpeg's AAC encoder. -q N is the bit rate in kbit that the option lists
// show. -w, or an output named .mp4/.m4a, writes an MP4 file; else ADTS.
//   FAAC [-w] -q KBIT -o OUTPUT -      WAV on standard input
#include <set>

#include "plugins/common/adapter.h"
#include "plugins/common/realprograms.h"

using namespace varelune::plugins;

namespace {

const Adapter kFaac("FAAC", "  FAAC [-w] -q KBIT -o OUTPUT -   (WAV on standard input)\n");

const std::set<std::string> kBitRates = {"8",   "16",  "24",  "32",  "40",  "48",  "56",  "64",
                                         "80",  "96",  "112", "128", "144", "160", "192", "224",
                                         "256", "320", "360", "400", "440", "460", "480", "500"};

bool wantsMp4(bool containerSwitch, const std::string &output) {
  return containerSwitch || endsWithNoCase(output, ".mp4") || endsWithNoCase(output, ".m4a");
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> words = wordsOf(argc, argv);
  bool container = false;
  if (!words.empty() && words[0] == "-w") {
    container = true;
    words.erase(words.begin());
  }
  if (words.size() != 5 || words[0] != "-q" || !kBitRates.count(words[1]) || words[2] != "-o" ||
      words[4] != "-")
    return kFaac.refuse("unrecognised command line");
  PendingFile output;
  if (const int status = kFaac.prepare(output, words[3])) return status;
  const bool mp4 = wantsMp4(container, output.finalPath());
  const std::vector<std::string> arguments = {
      "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "wav", "-i", "pipe:0", "-vn",
      "-map_metadata", "-1", "-c:a", "aac", "-b:a", words[1] + "k", "-f", mp4 ? "mp4" : "adts",
      // MP4 is written back at its start, ADTS streams.
      mp4 ? "file:/dev/stdout" : "pipe:1"};
  return kFaac.runInto(kFfmpegProgram, arguments, output, mp4 ? Road::Memory : Road::Stream,
                       Adapter::Errors::Fail);
}
