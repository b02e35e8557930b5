#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace varelune::audio {

// An outside program started with an argument vector (never a shell) and a
// pipe on its standard input; standard output on a second pipe when asked,
// else with standard error on /dev/null. The destructor closes the pipes
// and waits for the program, so no child is left unreaped.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  // argv[0] is the program. Returns 0 or the errno of the failure
  // (ENOENT for a program that does not exist).
  int start(const std::vector<std::string> &argv, bool captureOutput);

  // Writes all of it, blocking; false once the program no longer reads.
  bool write(const void *data, std::size_t length);
  // The read end of standard output (-1 when not captured).
  int outputFd() const { return outFd_; }
  // Closes standard input.
  void closeInput();
  // Closes standard input and waits; the exit status, or 128 + signal.
  int wait();
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int inFd_ = -1;
  int outFd_ = -1;
  int exitCode_ = -1;
};

}  // namespace varelune::audio
