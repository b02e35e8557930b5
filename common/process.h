#pragma once

#include "platform/shell/commandline.h"
#include "platform/shell/process.h"

namespace varelune {

// Starts the outside program and waits for it without a time limit; the
// window thread is blocked meanwhile. Returns at once when it cannot be
// started. Callers that only need the program run may ignore the status.
ExitStatus RunAndWait(const CommandLine &commandLine);

}  // namespace varelune
