// LAME: the MP3 encoder's command line as the program writes it, run on
// the real lame with every path kept from being read as an option.
//   LAME - OUTPUT [switches]     WAV on standard input
#include "plugins/common/adapter.h"
#include "plugins/common/realprograms.h"

using namespace varelune::plugins;

namespace {

const Adapter kLame("LAME",
                    "  LAME - OUTPUT.mp3 [-b KBIT] [-m s|j|f|m] [-f|-h] [-p] [-o] [-c]\n"
                    "       [-V 0 -B KBIT] [--resample KHZ] [-q 0..9]\n");

#define KBIT_LIST                                                                               \
  "8", "16", "24", "32", "40", "48", "56", "64", "80", "96", "112", "128", "144", "160", "192", \
      "224", "256", "320"

// Switches with a value, and the values the option lists send.
const SwitchTable kSwitches = {
    {
        {"-b", {KBIT_LIST}},
        {"-B", {KBIT_LIST}},
        {"-m", {"s", "j", "f", "m"}},
        {"-V", {"0"}},
        {"--resample", {"8", "11.025", "12", "16", "22.05", "24", "32", "44.1", "48"}},
        {"-q", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    },
    {"-f", "-h", "-p", "-o", "-c"},
};

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> words = wordsOf(argc, argv);
  if (words.size() < 2 || words[0] != "-") return kLame.refuse("expected - and the output file");
  std::vector<std::string> switches;
  if (const std::string why = readSwitches(words, 2, words.size(), kSwitches, switches);
      !why.empty())
    return kLame.refuse(why);
  PendingFile output;
  if (const int status = kLame.prepare(output, words[1])) return status;
  std::vector<std::string> arguments = {"-", optionSafe(output.path())};
  arguments.insert(arguments.end(), switches.begin(), switches.end());
  return kLame.runInto(kLameProgram, arguments, output, Road::ByName);
}
