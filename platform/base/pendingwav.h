#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/pendingfile.h"
#include "platform/base/wavheader.h"

namespace varelune::base {

// A WAV file written as a pending file: the header, the samples, then the
// header again with the sizes of the bytes actually written. commit() puts
// it under its final name; without one nothing of it stays.
class PendingWav {
 public:
  // `suffix` as for PendingFile::create.
  Status create(const std::string &finalPath, const WavFormat &format,
                const std::string &suffix = {});
  bool write(const void *data, std::size_t size);
  std::uint64_t dataBytes() const { return written_; }
  // The true sizes (and the pad byte of an odd data size); the file is
  // closed and stays a held temporary at path(), whole, for a reader that
  // needs it only as long as we live.
  Status close();
  const std::string &path() const { return file_.path(); }
  // close(), then the rename (with Replace::Never an existing final file
  // stays and the commit fails).
  Status commit(PendingFile::Replace replace = PendingFile::Replace::Allowed);
  bool targetExisted() const { return file_.targetExisted(); }
  void discard() { file_.discard(); }
  bool isCreated() const { return file_.isCreated(); }

 private:
  PendingFile file_;
  WavFormat format_;
  std::uint64_t written_ = 0;
  bool closed_ = false;
};

}  // namespace varelune::base
