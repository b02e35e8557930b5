#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/base/fd.h"

namespace varelune::plugins {

// A real program run with an argument vector (never a shell); the child
// inherits our standard input and error, and our standard output unless
// given another. SIGTERM, SIGINT and SIGHUP sent to us are passed on to the
// child, and the child is killed when we end by any other means. One at a
// time.
class RealProgram {
 public:
  // `who` names us in messages.
  RealProgram(std::string who, std::string program, std::vector<std::string> arguments);
  ~RealProgram();
  RealProgram(const RealProgram &) = delete;
  RealProgram &operator=(const RealProgram &) = delete;

  // The child's standard output is `fd` (still ours to close).
  void setOutput(int fd) { output_ = fd; }
  // For a program that may report a failed write on standard error and
  // still exit with 0 (ffmpeg after a trailer it could not write): its
  // standard error is passed on to ours when it ends, and any text in it,
  // run at the "error" log level, makes the run fail with 1.
  void failOnReportedErrors() { checkErrors_ = true; }

  // False when it could not be started (with a message; wait() then gives
  // 127 or 126).
  bool start();
  // Its exit status, 128 + signal when it was killed, 127 when it could
  // not be started or was lost; see failOnReportedErrors.
  int wait();
  // Ends it at once: what it makes is no longer wanted.
  void kill();

 private:
  int errorsStatus(int status);

  std::string who_;
  std::string program_;
  std::vector<std::string> arguments_;
  int output_ = -1;
  bool checkErrors_ = false;
  base::UniqueFd errors_;
  pid_t pid_ = -1;
  int status_ = 0;  // when it could not be started
};

// Watches over an output in the making from a small process of its own: if
// this program ends before releaseOutputGuard() by any means, SIGKILL
// included, the guard waits for the real program started by RealProgram to
// end too and removes `temporaryPath`. One output per program. It also
// starts watching the commit token of the program that runs us, when there
// is one: its loss ends us with SIGTERM, and no output is kept without it.
// From then on our own writes past the file-size limit fail (EFBIG).
void guardOutput(const std::string &temporaryPath);
void releaseOutputGuard();

}  // namespace varelune::plugins
