// MPPEnc: the Musepack encoder's command line as the program writes it, run
// on the real mpcenc. --overwrite is always sent: without it mpcenc would
// ask on standard input, which carries the audio.
//   MPPEnc [--quality 1..10] [--xlevel] [--overwrite] - OUTPUT
#include <set>

#include "plugins/common/adapter.h"
#include "plugins/common/realprograms.h"

using namespace varelune::plugins;

namespace {

const Adapter kMppEnc("MPPEnc",
                      "  MPPEnc [--quality 1..10] [--xlevel] [--overwrite] - OUTPUT.mpc"
                      "   (WAV on standard input)\n");

const std::set<std::string> kQualities = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> words = wordsOf(argc, argv);
  if (words.size() < 2 || words[words.size() - 2] != "-")
    return kMppEnc.refuse("expected - and the output file at the end");
  std::vector<std::string> switches;
  std::set<std::string> seen;
  for (size_t i = 0; i + 2 < words.size(); ++i) {
    const std::string &word = words[i];
    if (!seen.insert(word).second) return kMppEnc.refuse("switch given twice: " + word);
    if (word == "--quality" && i + 3 < words.size() && kQualities.count(words[i + 1])) {
      switches.push_back(word);
      switches.push_back(words[++i]);
    } else if (word == "--xlevel" || word == "--overwrite") {
      switches.push_back(word);
    } else {
      return kMppEnc.refuse("unexpected switch: " + word);
    }
  }
  if (!seen.count("--overwrite")) switches.push_back("--overwrite");
  PendingFile output;
  if (const int status = kMppEnc.prepare(output, words.back())) return status;
  std::vector<std::string> arguments = switches;
  // mpcenc writes back at the start of its output, and exits with 0 after
  // writes that failed: it writes our memory, seekable on its standard
  // output ("-").
  arguments.push_back("-");
  arguments.push_back("-");
  return kMppEnc.runInto(kMpcencProgram, arguments, output, Road::Memory);
}
