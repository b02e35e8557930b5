// FLAC: the FLAC encoder's command line as the program writes it, run on
// the real flac into a pending output.
//   FLAC [-V] [-f] [-0..-8] - -o OUTPUT     WAV on standard input
#include "plugins/common/adapter.h"
#include "plugins/common/realprograms.h"

using namespace varelune::plugins;

namespace {

const Adapter kFlac("FLAC", "  FLAC [-V] [-f] [-0..-8] - -o OUTPUT.flac\n");

const SwitchTable kSwitches = {
    {},
    {"-V", "-f", "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8"},
};

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> words = wordsOf(argc, argv);
  if (words.size() < 3 || words[words.size() - 3] != "-" || words[words.size() - 2] != "-o")
    return kFlac.refuse("expected - -o and the output file at the end");
  std::vector<std::string> switches;
  if (const std::string why = readSwitches(words, 0, words.size() - 3, kSwitches, switches);
      !why.empty())
    return kFlac.refuse(why);
  PendingFile output;
  if (const int status = kFlac.prepare(output, words.back())) return status;
  // -f always: the pending output already exists, and flac will not
  // write over a file without it. --channel-map=none: flac refuses speaker
  // masks it has no channel assignment for (2.1, 6.1 with a back centre)
  // unless told to take the channels as they come; it still stores the
  // mask, so the layout is kept as well as every sample.
  std::vector<std::string> arguments = {"--silent", "-f", "--channel-map=none"};
  for (const std::string &word : switches)
    if (word != "-f") arguments.push_back(word);
  arguments.insert(arguments.end(), {"-o", output.path(), "-"});
  return kFlac.runInto(kFlacProgram, arguments, output, Road::ByName);
}
