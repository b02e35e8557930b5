#pragma once

#include <sys/types.h>
#include <string>

#include "platform/base/fd.h"
#include "platform/base/result.h"

namespace varelune::base {

// An output written under a short hidden temporary name in the folder of its
// final path (".vl-XXXXXX" plus an optional suffix, so a final name that
// fits the file system always leaves room for it) and renamed onto the final
// path by commit(). Without a commit the temporary file is removed: a failed
// write leaves neither a partial file nor a damaged older one. An older
// file of the final name stays under its name until that one rename. The
// temporary is held (platform/base/leftovers.h) until it is committed or
// removed, so that what a hard end leaves can be told from what is being
// written.
class PendingFile {
 public:
  enum class Replace { Allowed, Never };

  PendingFile() = default;
  ~PendingFile();
  PendingFile(const PendingFile &) = delete;
  PendingFile &operator=(const PendingFile &) = delete;

  // Creates the temporary file, open for writing with the permissions a new
  // file gets. `suffix` is for outside programs that insist on an extension
  // (".wv": a full stop and one to eight letters or digits). Fails clearly
  // for a missing or unwritable folder or an empty name. The descriptor of
  // the hold is close-on-exec: a child of ours that writes the path does not
  // hold it, its parent does (and an adapter's guard, forked from it).
  Status create(const std::string &finalPath, const std::string &suffix = {});

  bool isCreated() const { return !temporary_.empty(); }
  // The descriptor of the temporary file (-1 once closed).
  int fd() const { return fd_.get(); }
  // The temporary path, for an outside program that writes the file itself.
  const std::string &path() const { return temporary_; }
  const std::string &finalPath() const { return final_; }

  // Tells a later sweep that an outside program makes the name stem +
  // `suffix` of its own (".tmp.wv" beside ".wv"), which carries no mark;
  // before the program starts. False where it cannot be recorded.
  bool recordProgramName(const std::string &suffix);

  bool write(const void *data, std::size_t size);
  bool writeAt(std::uint64_t offset, const void *data, std::size_t size);
  // Closes our descriptor (an outside program writes the path instead).
  Status close();

  // Syncs what the temporary file holds (also when an outside program
  // wrote it by its path), closes it, renames it onto the final path and
  // syncs the folder. With
  // Replace::Never an existing final file is left alone and the commit
  // fails (targetExisted() tells why). After a failed commit the temporary
  // file is still there until discard() or destruction.
  Status commit(Replace replace = Replace::Allowed);
  bool targetExisted() const { return targetExisted_; }
  // Removes the temporary file now.
  void discard();

  // Removes the temporary files of every PendingFile still open in the
  // process. Async-signal-safe: the first create() adds it to the exit
  // cleanups (fatal signals and exit).
  static void removeAllFromSignal();

 private:
  Status renameOntoFinal(Replace replace, ino_t inode);
  // Ends the hold; the temporary file goes too unless it was committed.
  void release(bool removeFile);

  std::string final_;
  std::string temporary_;
  std::string stem_;  // empty when the temporary is its own stem
  UniqueFd fd_;
  UniqueFd hold_;
  bool failed_ = false;
  bool targetExisted_ = false;
  int slot_ = -1;
};

// The folder part of a path ("." when it has none, "/" for the root).
std::string folderOfPath(const std::string &path);
// The name after the last "/" ("\" is part of a name here).
std::string nameOfPath(const std::string &path);

// True when both paths name one existing file.
bool isSameFile(const std::string &a, const std::string &b);

}  // namespace varelune::base
