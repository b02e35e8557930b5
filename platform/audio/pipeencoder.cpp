#include "platform/audio/pipeencoder.h"

#include <unistd.h>
#include <cerrno>

namespace varelune::audio {

PipeEncoder::~PipeEncoder() {
  finish();
}

int PipeEncoder::start(const std::vector<std::string> &argv, ENCODEPROC *proc, void *user) {
  std::lock_guard lock(mutex_);
  const int error = process_.start(argv, proc != nullptr);
  if (error != 0) {
    finished_ = true;
    return error;
  }
  if (proc) reader_ = std::thread(&PipeEncoder::readOutput, this, proc, user);
  return 0;
}

void PipeEncoder::readOutput(ENCODEPROC *proc, void *user) {
  std::vector<char> buffer(1 << 16);
  const int fd = process_.outputFd();
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    proc(handle, channel, buffer.data(), static_cast<DWORD>(got), user);
  }
}

void PipeEncoder::write(const void *data, std::size_t length) {
  std::lock_guard lock(mutex_);
  if (finished_ || dead_) return;
  if (!process_.write(data, length)) dead_ = true;
}

int PipeEncoder::finish() {
  std::lock_guard lock(mutex_);
  if (finished_) return exitCode_;
  finished_ = true;
  process_.closeInput();
  if (reader_.joinable()) reader_.join();
  exitCode_ = process_.wait();
  return exitCode_;
}

bool PipeEncoder::active() {
  std::lock_guard lock(mutex_);
  return !finished_ && !dead_;
}

}  // namespace varelune::audio
