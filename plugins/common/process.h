#pragma once

#include <string>
#include <vector>

namespace varelune::plugins {

// Runs a real program with an argument vector (never a shell); the child
// inherits our standard input, output and error. SIGTERM, SIGINT and SIGHUP
// sent to us are passed on to the child. Returns the child's exit status,
// 128 + signal when it was killed, or 127 when it could not be started (with
// a message on stderr naming `who`).
int runProgram(const std::string &who, const std::string &program,
               const std::vector<std::string> &arguments);

}  // namespace varelune::plugins
