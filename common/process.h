#pragma once

#include "platform/shell/commandline.h"
#include "platform/shell/process.h"

namespace varelune {

// Starts the outside program and waits for it without a time limit; the
// window thread is blocked meanwhile. Returns at once when it cannot be
// started. Callers that only need the program run may ignore the status.
ExitStatus RunAndWait(const CommandLine &commandLine);

// Starts one of our encoders making an output from a whole file: it may
// keep its output, but only while this program lives (the commit token stays
// ours until it has ended); when the program dies first it ends and keeps
// nothing, and an older file stays. Invalid, with `failure` set, when it
// cannot be started.
ChildProcess startFileEncoder(const CommandLine &commandLine, ExitStatus *failure);
// RunAndWait for such an encoder.
ExitStatus runFileEncoderAndWait(const CommandLine &commandLine);

}  // namespace varelune
