// OggEnc: the Vorbis encoder's command line as the program writes it, run
// on the real oggenc into a pending output.
//   OggEnc - -o OUTPUT [-q -1..10] [--resample HZ]     WAV on standard input
#include "plugins/common/adapter.h"
#include "plugins/common/realprograms.h"

using namespace varelune::plugins;

namespace {

const Adapter kOggEnc("OggEnc", "  OggEnc - -o OUTPUT.ogg [-q -1..10] [--resample HZ]\n");

const SwitchTable kSwitches = {
    {
        {"-q", {"-1", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"--resample",
         {"8000", "11025", "12000", "16000", "22050", "24000", "32000", "44100", "48000"}},
    },
    {},
};

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> words = wordsOf(argc, argv);
  if (words.size() < 3 || words[0] != "-" || words[1] != "-o")
    return kOggEnc.refuse("expected - -o and the output file");
  std::vector<std::string> switches;
  if (const std::string why = readSwitches(words, 3, words.size(), kSwitches, switches);
      !why.empty())
    return kOggEnc.refuse(why);
  PendingFile output;
  if (const int status = kOggEnc.prepare(output, words[2])) return status;
  std::vector<std::string> arguments = {"--quiet"};
  arguments.insert(arguments.end(), switches.begin(), switches.end());
  arguments.insert(arguments.end(), {"-o", "-", "-"});
  return kOggEnc.runInto(kOggencProgram, arguments, output, Road::Stream);
}
