#pragma once

namespace varelune::base {

// The address of `name` in the shared library `fileName`, which is loaded on
// the first call into `handle` (the caller's, kept for the process). A
// library the program was built with that cannot be loaded is a broken
// installation, as a missing one was when it was linked: said, then ended.
// abort() raises SIGABRT, which runs the exit table of the program and of
// each audio library (exitcleanup.h): no temporary output or locked door
// outlives it.
void *onDemandSymbol(const char *fileName, void *&handle, const char *name);

}  // namespace varelune::base
