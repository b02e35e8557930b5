#pragma once

#include <cstdint>
#include <string>

#include "platform/ape/apetag.h"

namespace varelune::ape {

// What the information dialog shows about an APE file.
struct ApeFileDetails {
  std::string path;
  int fileVersion = 0;
  int compressionLevel = 0;
  int channels = 0;
  int bitsPerSample = 0;
  std::uint32_t sampleRate = 0;
  std::uint64_t totalBlocks = 0;
  std::uint32_t totalFrames = 0;
  std::uint64_t fileBytes = 0;
  std::uint64_t wavBytes = 0;  // the WAV file it decompresses to
  double seconds() const { return sampleRate ? double(totalBlocks) / sampleRate : 0.0; }
  double ratio() const { return wavBytes ? double(fileBytes) / double(wavBytes) : 0.0; }
  bool hasTag = false;
  TagFields tag;
};

int readApeDetails(const std::string &path, ApeFileDetails &details);

// Shows the information dialog. The library has no windows of its own: the
// program registers the presenter of its window toolkit once at start-up.
class InfoDialogPresenter {
 public:
  virtual ~InfoDialogPresenter() = default;
  // owner: the native id of the owning window, 0 for none.
  virtual void showInfo(const ApeFileDetails &details, std::uintptr_t owner) = 0;
};

// The presenter stays the caller's; nullptr removes it.
void setInfoDialogPresenter(InfoDialogPresenter *presenter);
InfoDialogPresenter *infoDialogPresenter();

}  // namespace varelune::ape
