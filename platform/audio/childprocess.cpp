/*
 * Starts an outside program with posix_spawn, handing it a pipe for standard input and, when
 * asked, one for standard output, while the object keeps the other ends. start must return 0
 * before write or outputFd do anything. wait closes the input first, so that a program reading
 * until end of input can finish, then reaps it and caches the exit code.
 */
#include "platform/audio/childprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

// The spawned program inherits this process's environment.
extern char **environ;

namespace varelune::audio {

namespace {

// Writing to a program that has died must be an error, not the end of us.
void ignoreBrokenPipes() {
  // Only a default SIGPIPE is changed to ignored; a handler installed elsewhere is kept.
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
    signal(SIGPIPE, SIG_IGN);
}

// Setting -1 after closing makes repeated calls harmless.
void closeFd(int &fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
  closeFd(outFd_);
  wait();
}

int ChildProcess::start(const std::vector<std::string> &argv, bool captureOutput) {
  // An empty argv or an empty program name fails with ENOENT before any pipe is made.
  if (argv.empty() || argv[0].empty()) return ENOENT;
  ignoreBrokenPipes();
  int input[2] = {-1, -1}, output[2] = {-1, -1};
  // O_CLOEXEC keeps these ends out of other children; the dup2 onto descriptors 0 and 1 clears the
  // flag on the copies the child uses.
  if (pipe2(input, O_CLOEXEC) != 0) return errno;
  if (captureOutput && pipe2(output, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(input[0]);
    ::close(input[1]);
    return error;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  if (captureOutput)
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Standard error is always discarded.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // The program gets default signal handling and an empty mask.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  // SIGPIPE goes back to default in the child, because the ignored setting made by
  // ignoreBrokenPipes would survive the exec.
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char *> args;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn takes args[0] as a path and does no PATH search.
  const int error = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);

  ::close(input[0]);
  if (captureOutput) ::close(output[1]);
  if (error != 0) {
    ::close(input[1]);
    if (captureOutput) ::close(output[0]);
    return error;
  }
  pid_ = pid;
  inFd_ = input[1];
  outFd_ = captureOutput ? output[0] : -1;
  return 0;
}

bool ChildProcess::write(const void *data, std::size_t length) {
  const char *bytes = static_cast<const char *>(data);
  while (length > 0 && inFd_ >= 0) {
    const ssize_t written = ::write(inFd_, bytes, length);
    if (written < 0) {
      // An interrupted write is retried.
      if (errno == EINTR) continue;
      // After a failed write the pipe is closed, so later writes return false at once.
      closeFd(inFd_);  // EPIPE: the program has gone
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return length == 0;
}

void ChildProcess::closeInput() {
  closeFd(inFd_);
}

int ChildProcess::wait() {
  closeInput();
  // A process that was never started or was already reaped returns the cached code, which is -1 if
  // it was never started.
  if (pid_ <= 0) return exitCode_;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  pid_ = -1;
  // A failed waitpid gives -1; a program killed by signal 9 gives 128 + 9 = 137.
  if (done < 0)
    exitCode_ = -1;
  else if (WIFEXITED(status))
    exitCode_ = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    exitCode_ = 128 + WTERMSIG(status);
  return exitCode_;
}

}  // namespace varelune::audio
