// wavpack: the WavPack encoder's command line as the program writes it,
// run on the real wavpack, which wants -o before the output path.
//   wavpack MODE [-m] -y INPUT.wav OUTPUT.wv
// MODE: -h, -hbKBPS, -hbKBPSx or -bKBPSx (hybrid bit rates of the option lists).
#include <regex>
#include <set>

#include "plugins/common/adapter.h"
#include "plugins/common/realprograms.h"

using namespace varelune::plugins;

namespace {

const Adapter kWavpack("wavpack",
                       "  wavpack -h|-hbKBPS|-hbKBPSx|-bKBPSx [-m] -y INPUT.wav OUTPUT.wv\n");

const std::set<std::string> kBitRates = {"128", "144", "160", "192", "224", "256", "320",
                                         "352", "384", "416", "448", "480", "512"};

bool isMode(const std::string &word) {
  static const std::regex mode("-h|-hb([0-9]+)x?|-b([0-9]+)x");
  std::smatch match;
  if (!std::regex_match(word, match, mode)) return false;
  if (word == "-h") return true;
  return kBitRates.count(match[1].matched ? match[1].str() : match[2].str()) > 0;
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> words = wordsOf(argc, argv);
  if (words.size() < 4 || !isMode(words[0])) return kWavpack.refuse("unrecognised command line");
  std::vector<std::string> arguments = {words[0]};
  size_t next = 1;
  if (words[next] == "-m") arguments.push_back(words[next++]);
  if (words.size() != next + 3 || words[next] != "-y")
    return kWavpack.refuse("unrecognised command line");
  const std::string &input = words[next + 1];
  PendingFile output;
  if (const int status = kWavpack.prepare(output, words[next + 2], input, ".wv")) return status;
  // Over a file that is not empty, wavpack writes one of its own beside it
  // and renames it over ours.
  output.recordProgramName(".tmp.wv");
  arguments.insert(arguments.end(), {"-y", optionSafe(input), "-o", optionSafe(output.path())});
  return kWavpack.runInto(kWavpackProgram, arguments, output, Road::ByName);
}
