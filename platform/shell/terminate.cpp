/*
 * Ends the program through an optional test handler, else by flushing every output stream and
 * calling _Exit.
 */
#include "platform/shell/terminate.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace varelune {
namespace {
TerminateHandler &handler() {
  static TerminateHandler function;
  return function;
}
}  // namespace

void terminateProgram(int exitCode) {
  // A handler that returns falls through to the real ending, so the function still never returns.
  if (handler()) handler()(exitCode);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

void setTerminateHandler(TerminateHandler function) {
  handler() = std::move(function);
}

void throwTerminateForTests() {
  setTerminateHandler([](int exitCode) { throw ProgramTerminated{exitCode}; });
}

}  // namespace varelune
