#pragma once

#include "platform/audio/bassenc.h"
#include "platform/shell/process.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varelune::audio {

// An outside encoder fed on its standard input with the bytes a stream
// decodes. Writes block; a program that stops reading is marked dead and
// gets no more data, but the stream goes on.
class PipeEncoder {
 public:
  PipeEncoder(HENCODE handle, DWORD channel) : handle(handle), channel(channel) {}
  ~PipeEncoder();

  const HENCODE handle;
  const DWORD channel;

  // False when the program cannot be started.
  bool start(const std::vector<std::string> &argv, ENCODEPROC *proc, void *user);
  void write(const void *data, std::size_t length);
  // Closes the input and waits for the program; once. With `keep` the
  // program is told first that its input is whole, so it may keep its
  // output; without, it ends and keeps nothing. An encoder whose input
  // was damaged never keeps its output. Returns the exit code, or
  // 128 + the signal that ended it.
  int finish(bool keep);
  // What it was given is not its source (the source failed its checks).
  void inputDamaged();
  bool active();

 private:
  void readOutput(ENCODEPROC *proc, void *user);

  std::mutex mutex_;
  varelune::ChildProcess process_;
  std::thread reader_;
  bool dead_ = false;
  bool inputDamaged_ = false;
  bool finished_ = false;
  int exitCode_ = -1;
};

}  // namespace varelune::audio
