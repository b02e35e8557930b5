// wvunpack: the WavPack decoder's command line as the program writes it,
// run on the real wvunpack, which wants -o before the output path.
//   wvunpack -y INPUT.wv OUTPUT.wav
#include "plugins/common/adapter.h"
#include "plugins/common/realprograms.h"

using namespace varelune::plugins;

int main(int argc, char **argv) {
  static const Adapter wvunpack("wvunpack", "  wvunpack -y INPUT.wv OUTPUT.wav\n");
  const std::vector<std::string> words = wordsOf(argc, argv);
  if (words.size() != 3 || words[0] != "-y") return wvunpack.refuse("unrecognised command line");
  PendingFile output;
  if (const int status = wvunpack.prepare(output, words[2], words[1], ".wav")) return status;
  return wvunpack.runInto(kWvunpackProgram,
                          {"-y", optionSafe(words[1]), "-o", optionSafe(output.path())}, output,
                          Road::ByName);
}
