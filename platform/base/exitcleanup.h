#pragma once

#include <signal.h>

namespace varelune::base {

// What must not outlive the program however it ends: temporary outputs,
// locked doors. One table for the whole process, run when the program ends
// by SIGINT, SIGTERM, SIGHUP or SIGABRT (abort(); a signal the program
// ignores when the first cleanup is added stays ignored) and at a normal
// exit. Cleanups must be async-signal-safe and harmless to run twice.
// Whoever handled the signal before us still gets it. When that is another
// copy of this table (a library holds its own), ours runs only once the
// signal is sure to end the program: the copy put the default disposition
// back and raised the signal again. Before a handler of another kind, which
// may end the program with _exit, ours runs first; should that handler let
// the program live on, the writers of the moment fail and new ones may
// start. Ours stays in place for the next signal.
using ExitCleanup = void (*)();
// False when the table is full (it holds a few, one per kind of resource).
bool addExitCleanup(ExitCleanup cleanup);
// Runs every cleanup now (the signal handler and exit do this).
void runExitCleanups();

// Blocks the fatal signals on this thread for a scope: what is made in it
// is in the table before a signal can end the program.
class FatalSignalsBlocked {
 public:
  FatalSignalsBlocked();
  ~FatalSignalsBlocked();
  FatalSignalsBlocked(const FatalSignalsBlocked &) = delete;
  FatalSignalsBlocked &operator=(const FatalSignalsBlocked &) = delete;

 private:
  sigset_t before_;
};

}  // namespace varelune::base
