#include "plugins/common/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

extern char **environ;

namespace varelune::plugins {

namespace {

volatile sig_atomic_t childPid = 0;
int guardPipe = -1;

// The guard's whole life: wait for the pipe to close, then clean up
// unless told that the output was finished.
[[noreturn]] void runGuard(int readEnd, const std::string &path) {
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) signal(signalNumber, SIG_IGN);
  // Keep no end of the caller's pipes open past our program.
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
  }
  pid_t child = 0;
  bool finished = false;
  char message[1 + sizeof(pid_t)];
  for (;;) {
    const ssize_t got = read(readEnd, message, sizeof message);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (message[0] == 'P' && got == sizeof message) std::memcpy(&child, message + 1, sizeof child);
    if (message[0] == 'D') finished = true;
  }
  if (!finished) {
    if (child > 0) kill(child, SIGTERM);
    unlink(path.c_str());
  }
  _exit(0);
}

void tellGuard(char what, pid_t pid) {
  if (guardPipe < 0) return;
  char message[1 + sizeof(pid_t)] = {what};
  std::memcpy(message + 1, &pid, sizeof pid);
  ssize_t done;
  do {
    done = write(guardPipe, message, sizeof message);
  } while (done < 0 && errno == EINTR);
}

void forwardSignal(int signalNumber) {
  if (childPid > 0) kill(childPid, signalNumber);
}

// Forwarding stays in place for the life of this short program.
void installForwarding() {
  struct sigaction action {};
  action.sa_handler = forwardSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

}  // namespace

int runProgram(const std::string &who, const std::string &program,
               const std::vector<std::string> &arguments) {
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);

  installForwarding();
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    std::fprintf(stderr, "%s: cannot start %s: %s\n", who.c_str(), program.c_str(),
                 std::strerror(error));
    return 127;
  }
  childPid = pid;
  tellGuard('P', pid);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "%s: lost %s: %s\n", who.c_str(), program.c_str(), std::strerror(errno));
      return 127;
    }
  }
  childPid = 0;
  tellGuard('P', 0);  // reaped: its number may be reused
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

void guardOutput(const std::string &temporaryPath) {
  if (guardPipe >= 0) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  std::fflush(nullptr);
  const pid_t guard = fork();
  if (guard == 0) {
    close(ends[1]);
    runGuard(ends[0], temporaryPath);
  }
  close(ends[0]);
  if (guard < 0) {
    close(ends[1]);
    return;
  }
  guardPipe = ends[1];
}

void releaseOutputGuard() {
  tellGuard('D', 0);
  if (guardPipe >= 0) close(guardPipe);
  guardPipe = -1;
}

}  // namespace varelune::plugins
