/*
 * Keeps the registered info dialog presenter in a file-local pointer. It also gathers
 * ApeFileDetails from a file's checked layout plus its tag.
 */
#include "platform/ape/apeinfo.h"

#include "platform/ape/apeformat.h"
#include "platform/ape/errors.h"
#include "platform/ape/fileio.h"

namespace varelune::ape {
namespace {
// Not owned here; setInfoDialogPresenter replaces it as given.
InfoDialogPresenter *gPresenter = nullptr;
}

void setInfoDialogPresenter(InfoDialogPresenter *presenter) {
  gPresenter = presenter;
}
InfoDialogPresenter *infoDialogPresenter() {
  return gPresenter;
}

int readApeDetails(const std::string &path, ApeFileDetails &details) {
  InputFile file;
  if (!file.open(path)) return kErrorInvalidInputFile;
  ApeFileLayout layout;
  if (const int code = readApeLayout(file, layout); code != kSuccess) return code;
  details = {};
  details.path = path;
  details.fileVersion = layout.version;
  details.compressionLevel = layout.compressionLevel;
  details.channels = layout.channels;
  details.bitsPerSample = layout.bitsPerSample;
  details.sampleRate = layout.sampleRate;
  details.totalBlocks = layout.totalBlocks();
  details.totalFrames = layout.totalFrames;
  details.fileBytes = file.size();
  // With no stored header, decompression makes a 44-byte canonical one. For example, stereo 16-bit
  // audio of 1000000 blocks gives 44 + 4000000 bytes plus the trailer.
  const std::uint64_t header = layout.headerDataBytes ? layout.headerDataBytes : 44;
  details.wavBytes = header + details.totalBlocks * std::uint64_t(layout.blockAlign()) +
                     layout.terminatingDataBytes;
  // A tag that fails to read only clears hasTag; the details still succeed.
  details.hasTag = readTags(path, details.tag) == kSuccess;
  return kSuccess;
}

}  // namespace varelune::ape
