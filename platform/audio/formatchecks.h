#pragma once

#include <cstdint>
#include <memory>
#include <string>

extern "C" {
struct AVFrame;
}

namespace varelune::audio {

// The checks an APE or a WavPack file carries of itself beyond what FFmpeg's
// readers make, so that a stream of such a file gives the same verdict as
// the program's other roads (the APE library, the wvunpack adapter): an APE
// file's layout, frame CRCs and MD5; a WavPack file's block indices and
// stated total.
class FormatChecks {
 public:
  enum class Opened {
    Fine,     // checked as it decodes (or nothing to check: nullptr)
    Damaged,  // refused before a sample: its own figures do not fit
  };
  // `container`: the name of FFmpeg's demuxer that opened `path`; only
  // the formats' own files ("ape", "wv") are walked. nullptr for other
  // formats and containers, or an APE file of another version, which
  // FFmpeg's own checks serve alone.
  static std::unique_ptr<FormatChecks> open(int codecId, const char *container,
                                            const std::string &path, Opened *opened);
  virtual ~FormatChecks() = default;

  // The samples the file holds by its own account; -1 where it does not
  // say so in the decoder's units.
  virtual std::int64_t samples() const = 0;
  // One decoded frame; false when it fails a check.
  virtual bool add(const AVFrame &frame) = 0;
  // At the end: every sample came and what only the whole file shows holds.
  virtual bool whole() = 0;
};

}  // namespace varelune::audio
