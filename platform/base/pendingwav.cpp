#include "platform/base/pendingwav.h"

#include <cerrno>

namespace varelune::base {

Status PendingWav::create(const std::string &finalPath, const WavFormat &format) {
  format_ = format;
  written_ = 0;
  if (Status made = file_.create(finalPath); !made) return made;
  // "Read to the end" until the sizes are known.
  const std::vector<std::uint8_t> header = makeWavHeader(format_, kWavUnknownLength);
  if (!file_.write(header.data(), header.size())) {
    file_.discard();
    return Status::failure(EIO, "cannot write " + finalPath);
  }
  return Status::success();
}

bool PendingWav::write(const void *data, std::size_t size) {
  if (!file_.write(data, size)) return false;
  written_ += size;
  return true;
}

Status PendingWav::commit(PendingFile::Replace replace) {
  const std::vector<std::uint8_t> header = makeWavHeader(format_, written_);
  const std::uint8_t pad = 0;
  if ((written_ & 1) != 0) file_.write(&pad, 1);
  file_.writeAt(0, header.data(), header.size());
  return file_.commit(replace);
}

}  // namespace varelune::base
