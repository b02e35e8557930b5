#pragma once

#include <functional>
#include <string>

namespace varelune::base {

// Whether an outside encoder of ours may keep its output. The program that
// starts it holds the write end of a pipe whose read end the encoder gets as
// the descriptor named by kCommitFdVariable. One byte 'C' says "what you
// were given is whole: keep the output once it is finished". The pipe
// closing before the encoder has kept its output (the program abandoned the
// item, or ended, or died) means: stop and keep nothing.
inline constexpr const char *kCommitFdVariable = "VARELUNE_COMMIT_FD";
// The descriptor number the encoder finds the read end at.
inline constexpr int kCommitFd = 3;

// The program's side: the write end, held until the encoder has ended.
class CommitToken {
 public:
  CommitToken() = default;
  ~CommitToken() { abandon(); }
  CommitToken(CommitToken &&other) noexcept;
  CommitToken &operator=(CommitToken &&other) noexcept;
  CommitToken(const CommitToken &) = delete;
  CommitToken &operator=(const CommitToken &) = delete;

  // Makes the pipe (both ends close-on-exec); the read end goes to the
  // child, which must be given it as kCommitFd. -1 when no pipe could be made.
  int open();
  // The child has its copy: our copy of the read end goes.
  void closeChildEnd();
  bool isOpen() const { return writeFd_ >= 0; }
  bool allowed() const { return allowed_; }
  // Sends the commit byte (once); the pipe stays open.
  void allow();
  // Closes the pipe. Before allow() this makes the encoder abandon; after
  // it, only an encoder still working abandons (the program has gone).
  void abandon();

 private:
  int writeFd_ = -1;
  int childFd_ = -1;
  bool allowed_ = false;
};

// "VARELUNE_COMMIT_FD=3", for the environment of a child given a token.
std::string commitTokenEnvironmentEntry();

// The encoder's side, one per process. startCommitWatch() reads the
// variable (and removes it, so the real program below does not see it);
// without it nothing is watched and every finished output may be kept, as
// when an adapter is run by hand. Otherwise a thread waits on the pipe; when
// it closes before an output was kept, `onAbandon` runs on that thread (the
// adapters end themselves with SIGTERM).
void startCommitWatch(std::function<void()> onAbandon);
bool commitWatched();
// Runs `keep` (the rename onto the final name) only when the program has
// sent the commit byte and has not gone; blocks until it has decided. While
// `keep` runs, an abandon waits. True when `keep` ran and returned true.
bool keepIfCommitted(const std::function<bool()> &keep);

}  // namespace varelune::base
