#pragma once

#include <string>
#include <vector>

namespace varelune::plugins {

// Runs a real program with an argument vector (never a shell); the child
// inherits our standard input, output and error. SIGTERM, SIGINT and SIGHUP
// sent to us are passed on to the child, and the child is killed when we
// end by any other means. Returns the child's exit status,
// 128 + signal when it was killed, or 127 when it could not be started (with
// a message on stderr naming `who`).
int runProgram(const std::string &who, const std::string &program,
               const std::vector<std::string> &arguments);

// Watches over an output in the making from a small process of its own: if
// this program ends before releaseOutputGuard() by any means, SIGKILL
// included, the guard waits for the real program started by runProgram to
// end too and removes `temporaryPath`. One output per program.
void guardOutput(const std::string &temporaryPath);
void releaseOutputGuard();

}  // namespace varelune::plugins
