/*
 * Wraps a PendingFile so that a WAV file is written under its temporary name and placed under its
 * final name only on commit. create() writes a header that says "read to the end", and write()
 * counts the sample bytes. close() pads an odd data size and rewrites the header at offset 0 with
 * the counted size. commit() closes first, so the header is true before the rename.
 */
#include "platform/base/pendingwav.h"

#include <cerrno>

namespace varelune::base {

Status PendingWav::create(const std::string &finalPath, const WavFormat &format,
                          const std::string &suffix) {
  format_ = format;
  // Resets the count so that the sizes in a header rewritten by close() cover only this file's
  // samples.
  written_ = 0;
  closed_ = false;
  if (Status made = file_.create(finalPath, suffix); !made) return made;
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

Status PendingWav::close() {
  if (closed_) return Status::success();
  // Set before the writes, so a close() followed by commit() neither pads nor rewrites twice.
  closed_ = true;
  const std::vector<std::uint8_t> header = makeWavHeader(format_, written_);
  const std::uint8_t pad = 0;
  // The pad byte is not counted in written_: the data size stays the true count, and makeWavHeader
  // adds the pad to the RIFF size alone (3 bytes give data 3, plain RIFF 44 - 8 + 3 + 1 = 40).
  if ((written_ & 1) != 0) file_.write(&pad, 1);
  file_.writeAt(0, header.data(), header.size());
  // A write that failed fails the close.
  return file_.close();
}

Status PendingWav::commit(PendingFile::Replace replace) {
  if (Status closed = close(); !closed) return closed;
  return file_.commit(replace);
}

}  // namespace varelune::base
