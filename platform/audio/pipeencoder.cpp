/*
 * Runs an outside encoder as a child process: write feeds its standard input under the mutex, and
 * when an ENCODEPROC is given, a reader thread passes each chunk of its standard output to that
 * callback. finish ends the input, joins the reader and keeps the exit code, once. The destructor
 * calls finish(false), so an encoder its owner never finished is abandoned.
 */
#include "platform/audio/pipeencoder.h"

#include <unistd.h>
#include <cerrno>

namespace varelune::audio {

PipeEncoder::~PipeEncoder() {
  finish(false);
}

namespace {

// What the caller of BASS_Encode_GetExitCode sees: the exit code, or
// 128 + the signal, as a shell reports it.
int exitCodeOf(const ExitStatus &status) {
  // For example, exit status 3 gives 3, a kill by signal 9 gives 137, and a program never started
  // gives -1.
  switch (status.kind) {
    case ExitStatus::Kind::Exited:
      return status.code;
    case ExitStatus::Kind::Signalled:
      return 128 + status.code;
    case ExitStatus::Kind::NotStarted:
      break;
  }
  return -1;
}

}  // namespace

bool PipeEncoder::start(const std::vector<std::string> &argv, ENCODEPROC *proc, void *user) {
  std::lock_guard lock(mutex_);
  SpawnOptions options;
  options.input = SpawnOptions::Input::Pipe;
  options.commitToken = true;
  if (proc) options.output = SpawnOptions::Output::Pipe;
  process_ = spawnProcess(argv, options);
  if (!process_.valid()) {
    // Marked finished so that finish and the destructor return -1 without touching the process.
    finished_ = true;
    return false;
  }
  if (proc) reader_ = std::thread(&PipeEncoder::readOutput, this, proc, user);
  return true;
}

void PipeEncoder::readOutput(ENCODEPROC *proc, void *user) {
  std::vector<char> buffer(1 << 16);
  const int fd = process_.outputFd();
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    // 0 is end of file, once the program closes its output or exits; any other read error also
    // ends the thread.
    if (got <= 0) break;
    proc(handle, channel, buffer.data(), static_cast<DWORD>(got), user);
  }
}

void PipeEncoder::write(const void *data, std::size_t length) {
  std::lock_guard lock(mutex_);
  if (finished_ || dead_) return;
  if (!process_.writeInput(data, length)) dead_ = true;
}

int PipeEncoder::finish(bool keep) {
  std::lock_guard lock(mutex_);
  if (finished_) return exitCode_;
  finished_ = true;
  // The token goes before the end of input: the program must know which
  // end it sees.
  if (keep && !inputDamaged_)
    process_.allowCommit();
  else
    process_.abandon();
  process_.closeInput();
  if (reader_.joinable()) reader_.join();
  exitCode_ = exitCodeOf(process_.waitForExit());
  return exitCode_;
}

void PipeEncoder::inputDamaged() {
  std::lock_guard lock(mutex_);
  inputDamaged_ = true;
}

bool PipeEncoder::active() {
  std::lock_guard lock(mutex_);
  return !finished_ && !dead_;
}

}  // namespace varelune::audio
