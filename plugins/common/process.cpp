#include "plugins/common/process.h"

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
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "%s: lost %s: %s\n", who.c_str(), program.c_str(), std::strerror(errno));
      return 127;
    }
  }
  childPid = 0;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

}  // namespace varelune::plugins
