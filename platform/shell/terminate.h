#pragma once

#include <functional>

namespace varelune {

// "The program ends at once": flushes our output streams, then exits without
// running destructors or unload handlers. Never returns to the caller.
[[noreturn]] void terminateProgram(int exitCode = 0);

// Tests replace the ending. The handler must not return (throw a
// ProgramTerminated, for instance); if it does, the program ends anyway.
// An empty function restores the real ending.
using TerminateHandler = std::function<void(int exitCode)>;
void setTerminateHandler(TerminateHandler handler);

// What throwTerminateForTests() makes terminateProgram throw.
struct ProgramTerminated {
  int exitCode = 0;
};
// Makes terminateProgram throw ProgramTerminated: for tests only.
void throwTerminateForTests();

}  // namespace varelune
