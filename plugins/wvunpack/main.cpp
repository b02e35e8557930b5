// wvunpack: the WavPack decoder's command line as the program writes it,
// run on the real wvunpack, which wants -o before the output path.
//   wvunpack -y INPUT.wv OUTPUT.wav
// wvunpack skips a block it cannot read and calls the rest whole, so the
// blocks are counted here too: a source whose blocks do not run from its
// first sample to the total it states is damaged, as is one whose CRCs fail.
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/base/fd.h"
#include "platform/base/wavheader.h"
#include "platform/base/wavpackblocks.h"
#include "plugins/common/adapter.h"
#include "plugins/common/realprograms.h"

using namespace varelune::plugins;
using varelune::base::UniqueFd;
using varelune::base::WavPackBlocks;

namespace {

const Adapter kWvunpack("wvunpack", "  wvunpack -y INPUT.wv OUTPUT.wav\n");

WavPackBlocks scan(const std::string &input) {
  const UniqueFd fd(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
  return fd ? varelune::base::scanWavPackBlocks(fd.get()) : WavPackBlocks{};
}

// The real decoder's own verification of every block's CRC.
bool verifies(const std::string &input) {
  RealProgram verify(kWvunpack.name(), kWvunpackProgram, {"-q", "-v", optionSafe(input)});
  verify.start();
  return verify.wait() == 0;
}

// The samples of the WAV file written, where it is one (wvunpack restores
// the header the source was made from); -1 when it is none.
std::int64_t samplesWritten(const std::string &wav) {
  const UniqueFd fd(::open(wav.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0) return -1;
  const auto header = varelune::base::readWavHeader(fd.get());
  if (!header || header.value.blockAlign <= 0) return -1;
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  std::uint64_t data = size - std::min(size, header.value.dataOffset);
  if (header.value.lengthKnown) data = std::min(data, header.value.dataBytes);
  return static_cast<std::int64_t>(data / static_cast<std::uint64_t>(header.value.blockAlign));
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> words = wordsOf(argc, argv);
  if (words.size() != 3 || words[0] != "-y") return kWvunpack.refuse("unrecognised command line");
  const std::string &input = words[1];
  const WavPackBlocks blocks = scan(input);
  if (blocks.verdict == WavPackBlocks::Verdict::Damaged) return kWvunpack.damaged(blocks.why);
  PendingFile output;
  if (const int status = kWvunpack.prepare(output, words[2], input, ".wav")) return status;
  // A file that is no WavPack at all is wvunpack's to report.
  const bool counted = blocks.verdict == WavPackBlocks::Verdict::Whole && !blocks.dsd;
  const auto verdict = [&](int status) {
    // Its own failure or the data's (a CRC): its verification tells. One
    // ended by a signal (a stop) was not judging the data.
    if (status != 0)
      return counted && status < 128 && !verifies(input)
                 ? kWvunpack.damaged("a block fails its CRC")
                 : status;
    if (!counted) return 0;
    const std::int64_t written = samplesWritten(output.path());
    if (written >= 0 && static_cast<std::uint64_t>(written) != blocks.samples)
      return kWvunpack.damaged(std::to_string(written) + " of its " +
                               std::to_string(blocks.samples) + " samples decoded");
    return 0;
  };
  return kWvunpack.runInto(kWvunpackProgram,
                           {"-y", optionSafe(input), "-o", optionSafe(output.path())}, output,
                           Road::ByName, Adapter::Errors::ByStatus, verdict);
}
