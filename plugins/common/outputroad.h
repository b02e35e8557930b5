#pragma once

#include <string>

#include "platform/base/pendingfile.h"
#include "plugins/common/process.h"

namespace varelune::plugins {

// How a real program's output reaches the pending file, and so how the
// adapter itself knows the output is whole: an exit status of 0 alone does
// not tell (mpcenc over a full disk stops writing and exits with 0).
enum class Road {
  // The program writes into a pipe on its standard output, which we drain
  // into the pending file, checking every write. For programs whose output
  // streams (nothing is written back at its start).
  Stream,
  // The program writes its standard output, a file in memory that it may
  // seek in; once it ended we copy it into the pending file, checking every
  // write. For programs that write back at the start of their output and
  // do not report a write that failed.
  Memory,
  // The program writes the pending file by its name. For programs that
  // write back at the start of their output and fail on any write that
  // failed (lame, flac, wavpack, wvunpack). In case one slipped by (lame and
  // wvunpack exit with 0 over an output cut short by a full disk): a write
  // past the file-size limit ends the program (see RealProgram), and an
  // output that a write refused for want of room may have cut fails: one
  // that ends on a block boundary with no block free after it.
  ByName,
};

// Runs `program`, whose arguments name its output as the road wants (the
// pending file's path for ByName, standard output for the others), and
// leaves its output in `output`'s temporary file. 0 when the output is
// whole; else the program's status, or 1 with the reason on standard error
// after `who`.
int runOnRoad(const std::string &who, RealProgram &program, Road road,
              const base::PendingFile &output);

}  // namespace varelune::plugins
