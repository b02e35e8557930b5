#include "plugins/common/process.h"

#include "platform/base/committoken.h"
#include "platform/base/fd.h"
#include "platform/base/leftovers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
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
pid_t guardPid = -1;

// The guard's whole life: wait until no process holds the pipe's other end
// (this program and the real one it started), then clean up unless told that
// the output was finished. The real program dies with us (see startChild),
// so once the pipe is closed nothing can write the file again. Until then
// the output stays held: the guard has its own copy of the hold.
[[noreturn]] void runGuard(int readEnd, const std::string &path, const std::string &stem) {
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) signal(signalNumber, SIG_IGN);
  // Keep no end of the caller's pipes open past our program.
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
  }
  bool finished = false;
  char message;
  for (;;) {
    const ssize_t got = read(readEnd, &message, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Told the output is finished: nothing is left to watch, and the
    // program that waits to reap us goes on at once.
    if (message == 'D') {
      finished = true;
      break;
    }
  }
  if (!finished) {
    unlink(path.c_str());
    // The name that held the output's group goes last.
    if (stem != path) unlink(stem.c_str());
  }
  _exit(0);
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

// In the child: `fd` becomes `target` across exec. One that already has that
// number is not duplicated, so its close-on-exec flag is cleared instead.
void passAs(int fd, int target) {
  if (fd < 0) return;
  if (fd == target)
    fcntl(fd, F_SETFD, 0);
  else
    dup2(fd, target);
}

// In the child, before exec: die with this program however it ends, and hold
// the guard's pipe so that the guard waits for us too.
[[noreturn]] void startChild(pid_t parent, char *const *argv, const sigset_t &mask, int output,
                             int errors) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  passAs(output, STDOUT_FILENO);
  passAs(errors, STDERR_FILENO);
  if (guardPipe >= 0) fcntl(guardPipe, F_SETFD, 0);
  // A stop already pending here must end the child, not our forwarder. A
  // write past the file-size limit ends it too, where whoever runs us
  // ignores that: it cannot go on past a write that failed.
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) signal(signalNumber, SIG_DFL);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  execve(argv[0], argv, environ);
  _exit(errno == ENOENT ? 127 : 126);
}

}  // namespace

RealProgram::RealProgram(std::string who, std::string program, std::vector<std::string> arguments)
    : who_(std::move(who)), program_(std::move(program)), arguments_(std::move(arguments)) {}

RealProgram::~RealProgram() {
  if (pid_ > 0) {
    kill();
    wait();
  }
}

bool RealProgram::start() {
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program_.c_str()));
  for (const std::string &argument : arguments_)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  if (access(program_.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "%s: cannot start %s: %s\n", who_.c_str(), program_.c_str(),
                 std::strerror(errno));
    status_ = 127;
    return false;
  }
  // A file, not a pipe: nothing the program writes can block it.
  if (checkErrors_) errors_.reset(memfd_create("errors", MFD_CLOEXEC));

  // A stop that comes while the child is being started waits until it can
  // be passed on; the child itself starts with nothing blocked.
  sigset_t forwarded, before;
  sigemptyset(&forwarded);
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&forwarded, signalNumber);
  sigprocmask(SIG_BLOCK, &forwarded, &before);
  installForwarding();
  const pid_t parent = getpid();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) startChild(parent, argv.data(), before, output_, errors_ ? errors_.get() : -1);
  if (pid > 0) childPid = pid;
  const int forkError = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (pid < 0) {
    std::fprintf(stderr, "%s: cannot start %s: %s\n", who_.c_str(), program_.c_str(),
                 std::strerror(forkError));
    status_ = 127;
    return false;
  }
  pid_ = pid;
  return true;
}

int RealProgram::wait() {
  if (pid_ <= 0) return status_;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "%s: lost %s: %s\n", who_.c_str(), program_.c_str(),
                   std::strerror(errno));
      pid_ = -1;
      childPid = 0;
      return status_ = 127;
    }
  }
  pid_ = -1;
  childPid = 0;
  if (WIFEXITED(status))
    status_ = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    status_ = 128 + WTERMSIG(status);
  else
    status_ = 127;
  return status_ = errorsStatus(status_);
}

void RealProgram::kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

int RealProgram::errorsStatus(int status) {
  if (!errors_) return status;
  const off_t size = lseek(errors_.get(), 0, SEEK_END);
  if (size > 0) {
    std::string text(static_cast<size_t>(size), '\0');
    const ssize_t got = pread(errors_.get(), text.data(), text.size(), 0);
    if (got > 0) std::fwrite(text.data(), 1, static_cast<size_t>(got), stderr);
  }
  errors_.reset();
  if (status == 0 && size > 0) {
    std::fprintf(stderr, "%s: %s reported an error; the output is not kept\n", who_.c_str(),
                 program_.c_str());
    return 1;
  }
  return status;
}

void guardOutput(const std::string &temporaryPath) {
  if (guardPipe >= 0) return;
  // Our own writes past the file-size limit fail as on a full disk, and we
  // remove what we wrote at once, rather than being ended by the signal.
  signal(SIGXFSZ, SIG_IGN);
  // The program that runs us abandoned the item or is gone: end as on a
  // stop, the real program with us, and keep nothing.
  base::startCommitWatch([] { kill(getpid(), SIGTERM); });
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  // Made before the fork: the child of a program with threads allocates nothing.
  const std::string stem = base::temporaryStem(temporaryPath);
  std::fflush(nullptr);
  const pid_t guard = fork();
  if (guard == 0) {
    close(ends[1]);
    runGuard(ends[0], temporaryPath, stem);
  }
  close(ends[0]);
  if (guard < 0) {
    close(ends[1]);
    return;
  }
  guardPipe = ends[1];
  guardPid = guard;
}

void releaseOutputGuard() {
  if (guardPipe < 0) return;
  const char finished = 'D';
  while (write(guardPipe, &finished, 1) < 0 && errno == EINTR) {
  }
  close(guardPipe);
  guardPipe = -1;
  // Reaped here: left to the parent of last resort, every encode would
  // leave a zombie where that parent does not reap.
  while (waitpid(guardPid, nullptr, 0) < 0 && errno == EINTR) {
  }
  guardPid = -1;
}

}  // namespace varelune::plugins
