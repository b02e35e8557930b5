#pragma once

#include "cdwindow/ripdriver.h"

#include <map>
#include <memory>

#include "platform/base/pendingfile.h"

namespace varelune {
class cMACAudioSimple;
}

namespace varelune::cdwindow {

// The rip's streams and encoders on the real libraries: BassCD's decode
// streams, BassEnc's pipe and WMA encoder, the outside programs of Plugins/
// and the window's APE codec wrapper.
class BassRipAudio final : public RipSource, public RipEncoders {
 public:
  explicit BassRipAudio(cMACAudioSimple &apeWrapper) : ape_(apeWrapper) {}

  std::uint32_t open(int drive, int track) override;
  bool format(std::uint32_t stream, int &channels, bool &eightBit) override;
  bool active(std::uint32_t stream) override;
  std::uint32_t read(std::uint32_t stream, char *buffer, std::uint32_t length) override;
  std::uint64_t position(std::uint32_t stream) override;
  std::uint64_t length(std::uint32_t stream) override;
  void free(std::uint32_t stream) override;

  std::uint32_t startPiped(std::uint32_t stream, const CommandLine &line) override;
  void abandonPiped(std::uint32_t stream, std::uint32_t encoder) override;
  bool pipedSucceeded(std::uint32_t encoder) override;
  ExitStatus runAndWait(const CommandLine &line) override;
  bool programPresent(const CommandLine &line) override;
  bool compressApe(const QString &wav, const QString &ape, int level) override;
  std::uint32_t openWma(int bitRate, const QString &path) override;
  bool writeWma(std::uint32_t encoder, const char *buffer, std::uint32_t length) override;
  bool closeWma(std::uint32_t encoder) override;
  void abandonWma(std::uint32_t encoder) override;

 private:
  cMACAudioSimple &ape_;
  // Each WMA encoder writes a temporary file of ours, which takes the
  // output's name only when the driver keeps it.
  std::map<std::uint32_t, std::unique_ptr<base::PendingFile>> wmaFiles_;
};

}  // namespace varelune::cdwindow
