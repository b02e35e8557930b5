#pragma once

#include "platform/base/committoken.h"
#include "platform/shell/commandline.h"

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace varelune {

// How an outside program ended.
struct ExitStatus {
  enum class Kind { NotStarted, Exited, Signalled };
  Kind kind = Kind::NotStarted;
  int code = -1;        // the exit code, or the signal number when Signalled
  std::string message;  // why it did not start (empty otherwise)

  bool started() const { return kind != Kind::NotStarted; }
  bool succeeded() const { return kind == Kind::Exited && code == 0; }
  static ExitStatus notStarted(std::string why) { return {Kind::NotStarted, -1, std::move(why)}; }
};

struct SpawnOptions {
  enum class Input { Null, Pipe };
  enum class Output { Null, Inherit, Pipe };
  Input input = Input::Null;     // Pipe: write through ChildProcess::writeInput
  Output output = Output::Null;  // Pipe: read from ChildProcess::outputFd
  Output errors = Output::Null;  // Null or Inherit only
  QString workingFolder;         // empty: the caller's current folder
  // An encoder of ours (Plugins/): it gets a commit token and keeps its
  // output only once allowCommit() was called while we are still there.
  bool commitToken = false;
};

// A started outside program. Move-only; the destructor closes its pipes
// and reaps the program (waiting for it), so no zombie is left.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(pid_t pid, int inputFd, int outputFd = -1)
      : pid_(pid), inputFd_(inputFd), outputFd_(outputFd) {}
  ~ChildProcess();
  ChildProcess(ChildProcess &&other) noexcept;
  ChildProcess &operator=(ChildProcess &&other) noexcept;
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  bool valid() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The write end of the program's standard input, or -1.
  int inputFd() const { return inputFd_; }
  // Writes all bytes (blocking). False once the program has closed its end
  // or ended; SIGPIPE is ignored, so this never kills us.
  bool writeInput(const void *data, size_t size);
  void closeInput();
  // The read end of the program's standard output when it was asked for
  // as a pipe, else -1. Closed with the child (before it is reaped).
  int outputFd() const { return outputFd_; }
  // Blocks until the program ends (closing the input first). Repeated
  // calls give the same status.
  ExitStatus waitForExit();
  // The status when the program has ended, without blocking.
  std::optional<ExitStatus> pollExit();
  // Asks the program to end (SIGTERM).
  void terminate();

  // With SpawnOptions::commitToken: the encoder may keep its output once it
  // has finished (for a piped encoder: call before closing its input).
  void allowCommit() { token_.allow(); }
  // The encoder stops and keeps nothing; an older file stays as it was.
  // waitForExit() does this first when the commit was never allowed.
  void abandon() { token_.abandon(); }
  void setCommitToken(base::CommitToken token) { token_ = std::move(token); }

 private:
  void reset();
  pid_t pid_ = -1;
  int inputFd_ = -1;
  int outputFd_ = -1;
  std::optional<ExitStatus> status_;
  base::CommitToken token_;
};

// Starts argv (argv[0] is the program, used as it stands) with posix_spawn:
// no shell, each argument as it is, every descriptor above 2 closed in the
// child, signals at their defaults there. A program that cannot be started
// gives an invalid child and the reason in *failure.
ChildProcess spawnProcess(const std::vector<std::string> &argv, const SpawnOptions &options = {},
                          ExitStatus *failure = nullptr);
// The same with commandLine.argv().
ChildProcess spawnProcess(const CommandLine &commandLine, const SpawnOptions &options = {},
                          ExitStatus *failure = nullptr);

// Starts the program with its standard streams on /dev/null and waits for
// it without a time limit. Returns at once when it cannot be started.
ExitStatus runAndWait(const CommandLine &commandLine, const SpawnOptions &options = {});

// Writing into a pipe whose reader has gone must fail, not end us.
void ignoreBrokenPipes();

}  // namespace varelune
