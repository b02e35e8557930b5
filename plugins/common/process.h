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
// The same for a program that may report a failed write on standard error
// and still exit with 0 (ffmpeg after a trailer it could not write): its
// standard error is passed on to ours, and any text in it, run at the
// "error" log level, makes the run fail with 1.
int runProgramTrustingNoErrors(const std::string &who, const std::string &program,
                               const std::vector<std::string> &arguments);

// Watches over an output in the making from a small process of its own: if
// this program ends before releaseOutputGuard() by any means, SIGKILL
// included, the guard waits for the real program started by runProgram to
// end too and removes `temporaryPath`. One output per program. It also
// starts watching the commit token of the program that runs us, when there
// is one: its loss ends us with SIGTERM, and no output is kept without it.
void guardOutput(const std::string &temporaryPath);
void releaseOutputGuard();

}  // namespace varelune::plugins
