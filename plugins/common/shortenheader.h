#pragma once

#include <cstdint>
#include <string>

namespace varelune::plugins {

// The samples (per channel) that a Shorten file says it holds: the data
// size of the WAV header it stores in its first VERBATIM command, over the
// header's block size. -1 when the file does not say (no such header, a
// size of 0 or all ones as a stream writes, an old version of the format).
std::int64_t shortenStatedSamples(const std::string &path);

}  // namespace varelune::plugins
