/*
 * Starts outside programs with posix_spawn and owns each one through ChildProcess until it is
 * reaped. spawnProcess() builds its file actions and attributes in holders that release them on
 * every path. These set standard input from a pipe or /dev/null; output and errors to a pipe, the
 * caller's streams or /dev/null; an optional commit-token descriptor; closing of every higher
 * descriptor; a working folder; and reset signals. A failing step returns an invalid child with
 * the reason in *failure. A ChildProcess caches its exit status once reaped, so waitForExit() and
 * pollExit() agree, and it abandons its commit token when the program ends.
 */
#include "platform/shell/process.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace varelune {
namespace {

// A status that is neither an exit nor a signal is reported as Exited with code -1, the same as a
// failed wait.
ExitStatus statusFromWait(int raw) {
  if (WIFEXITED(raw)) return {ExitStatus::Kind::Exited, WEXITSTATUS(raw), {}};
  if (WIFSIGNALED(raw)) return {ExitStatus::Kind::Signalled, WTERMSIG(raw), {}};
  return {ExitStatus::Kind::Exited, -1, {}};
}

void closeFd(int &fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// posix_spawn's two records, released on every path.
class SpawnRecords {
 public:
  SpawnRecords() {
    // Each record is destroyed only if its init succeeded; ok() makes spawnProcess() fail early
    // when either init did not.
    actionsOk_ = posix_spawn_file_actions_init(&actions_) == 0;
    attributesOk_ = posix_spawnattr_init(&attributes_) == 0;
  }
  ~SpawnRecords() {
    if (actionsOk_) posix_spawn_file_actions_destroy(&actions_);
    if (attributesOk_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnRecords(const SpawnRecords &) = delete;
  SpawnRecords &operator=(const SpawnRecords &) = delete;
  bool ok() const { return actionsOk_ && attributesOk_; }
  posix_spawn_file_actions_t *actions() { return &actions_; }
  posix_spawnattr_t *attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  bool actionsOk_ = false;
  bool attributesOk_ = false;
};

// pipeFd is the write end to give the child when mode is Pipe.
int redirect(posix_spawn_file_actions_t *actions, int target, SpawnOptions::Output mode,
             int pipeFd = -1) {
  if (mode == SpawnOptions::Output::Inherit) return 0;
  if (mode == SpawnOptions::Output::Pipe)
    return posix_spawn_file_actions_adddup2(actions, pipeFd, target);
  // With Null, the child itself opens /dev/null write-only on target.
  return posix_spawn_file_actions_addopen(actions, target, "/dev/null", O_WRONLY, 0);
}

// The two ends of a pipe, closed unless taken.
struct PipeEnds {
  int fds[2] = {-1, -1};
  PipeEnds() = default;
  PipeEnds(const PipeEnds &) = delete;
  PipeEnds &operator=(const PipeEnds &) = delete;
  ~PipeEnds() {
    closeFd(fds[0]);
    closeFd(fds[1]);
  }
  // O_CLOEXEC keeps both ends out of any program started later; the dup2 action gives the child a
  // copy without the flag.
  bool open() { return ::pipe2(fds, O_CLOEXEC) == 0; }
  // take() hands an end to the caller and leaves -1 behind, so the destructor closes only the ends
  // not taken, such as the child's ends after spawning.
  int take(int end) {
    const int fd = fds[end];
    fds[end] = -1;
    return fd;
  }
};

// The child starts with every signal at its default and none blocked: we
// ignore SIGPIPE, an encoder must not inherit that.
int resetSignals(posix_spawnattr_t *attributes) {
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  int rc = posix_spawnattr_setsigdefault(attributes, &all);
  if (rc == 0) rc = posix_spawnattr_setsigmask(attributes, &none);
  if (rc == 0)
    rc = posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  return rc;
}

std::string describe(int error, const std::string &program) {
  return program + ": " + std::strerror(error);
}

// Ours, with the variable that names the commit token's descriptor.
std::vector<std::string> tokenEnvironment() {
  std::vector<std::string> entries;
  const std::string prefix = std::string(base::kCommitFdVariable) + "=";
  // Any existing entry for the variable is dropped and the new one appended, so the child sees
  // exactly one.
  for (char **entry = environ; entry && *entry; ++entry)
    if (std::string_view(*entry).substr(0, prefix.size()) != prefix) entries.emplace_back(*entry);
  entries.push_back(base::commitTokenEnvironmentEntry());
  return entries;
}

}  // namespace

void ignoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

ChildProcess::~ChildProcess() {
  reset();
}

ChildProcess::ChildProcess(ChildProcess &&other) noexcept
    : pid_(other.pid_),
      inputFd_(other.inputFd_),
      outputFd_(other.outputFd_),
      status_(std::move(other.status_)),
      token_(std::move(other.token_)) {
  // Leaves other without a pid or descriptors, so its destructor neither waits nor closes
  // anything.
  other.pid_ = -1;
  other.inputFd_ = -1;
  other.outputFd_ = -1;
  other.status_.reset();
}

ChildProcess &ChildProcess::operator=(ChildProcess &&other) noexcept {
  if (this != &other) {
    reset();
    pid_ = other.pid_;
    inputFd_ = other.inputFd_;
    outputFd_ = other.outputFd_;
    status_ = std::move(other.status_);
    token_ = std::move(other.token_);
    other.pid_ = -1;
    other.inputFd_ = -1;
    other.outputFd_ = -1;
    other.status_.reset();
  }
  return *this;
}

void ChildProcess::reset() {
  // A program still writing to a reader that has gone ends instead of
  // blocking the wait below.
  closeFd(outputFd_);
  if (valid()) waitForExit();
  closeFd(inputFd_);
  pid_ = -1;
  status_.reset();
}

bool ChildProcess::writeInput(const void *data, size_t size) {
  const char *bytes = static_cast<const char *>(data);
  while (size > 0) {
    // With no input pipe, any non-empty write gives false, while an empty one gives true.
    if (inputFd_ < 0) return false;
    const ssize_t written = ::write(inputFd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;  // EPIPE: the program has closed its input or ended
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void ChildProcess::closeInput() {
  closeFd(inputFd_);
}

ExitStatus ChildProcess::waitForExit() {
  // Never allowed: the encoder must not take its end of input as a finish.
  if (!token_.allowed()) token_.abandon();
  closeInput();
  // A cached status comes back unchanged, so a second call neither waits nor reaps again.
  if (status_) return *status_;
  if (!valid()) return ExitStatus::notStarted("no program");
  int raw = 0;
  pid_t rc;
  do {
    rc = ::waitpid(pid_, &raw, 0);
  } while (rc < 0 && errno == EINTR);
  status_ = rc == pid_ ? statusFromWait(raw) : ExitStatus{ExitStatus::Kind::Exited, -1, {}};
  token_.abandon();
  return *status_;
}

std::optional<ExitStatus> ChildProcess::pollExit() {
  if (status_) return status_;
  if (!valid()) return ExitStatus::notStarted("no program");
  int raw = 0;
  const pid_t rc = ::waitpid(pid_, &raw, WNOHANG);
  if (rc == pid_) {
    status_ = statusFromWait(raw);
    token_.abandon();
  } else if (rc < 0 && errno != EINTR)
    status_ = ExitStatus{ExitStatus::Kind::Exited, -1, {}};
  return status_;
}

void ChildProcess::terminate() {
  if (valid() && !status_) ::kill(pid_, SIGTERM);
}

ChildProcess spawnProcess(const std::vector<std::string> &arguments, const SpawnOptions &options,
                          ExitStatus *failure) {
  ignoreBrokenPipes();
  const auto fail = [failure](std::string why) {
    if (failure) *failure = ExitStatus::notStarted(std::move(why));
    return ChildProcess();
  };
  // An empty list or empty program name fails before any system call. Standard error is refused as
  // a pipe because the errors redirect below is given no pipe end.
  if (arguments.empty() || arguments.front().empty()) return fail("no program named");
  if (options.errors == SpawnOptions::Output::Pipe) return fail("standard error cannot be a pipe");

  std::vector<char *> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnRecords records;
  if (!records.ok()) return fail("cannot prepare the process records");

  PipeEnds input;
  PipeEnds output;
  int rc = 0;
  if (options.input == SpawnOptions::Input::Pipe) {
    if (!input.open()) return fail(describe(errno, arguments.front()));
    // The child gets the read end as its input; the write end stays here and passes to the
    // ChildProcess.
    rc = posix_spawn_file_actions_adddup2(records.actions(), input.fds[0], STDIN_FILENO);
  } else {
    rc =
        posix_spawn_file_actions_addopen(records.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (rc == 0 && options.output == SpawnOptions::Output::Pipe && !output.open())
    return fail(describe(errno, arguments.front()));
  if (rc == 0) rc = redirect(records.actions(), STDOUT_FILENO, options.output, output.fds[1]);
  if (rc == 0) rc = redirect(records.actions(), STDERR_FILENO, options.errors);
  // Whatever a library of ours opened without close-on-exec stays ours.
  base::CommitToken token;
  std::vector<std::string> environment;
  if (rc == 0 && options.commitToken) {
    const int childEnd = token.open();
    // token.open() returns the child's end, which is duplicated onto the fixed kCommitFd, the
    // descriptor the environment entry names.
    if (childEnd < 0) return fail(describe(errno, arguments.front()));
    rc = posix_spawn_file_actions_adddup2(records.actions(), childEnd, base::kCommitFd);
    environment = tokenEnvironment();
  }
  // Closing starts just above the highest descriptor the child must keep: 3 without a token, or
  // kCommitFd + 1 with one.
  const int firstClosed = options.commitToken ? base::kCommitFd + 1 : STDERR_FILENO + 1;
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(records.actions(), firstClosed);
  const QByteArray folder = options.workingFolder.toUtf8();
  if (rc == 0 && !folder.isEmpty())
    rc = posix_spawn_file_actions_addchdir_np(records.actions(), folder.constData());
  if (rc == 0) rc = resetSignals(records.attributes());

  std::vector<char *> envp;
  for (std::string &entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (rc == 0)
    rc = posix_spawn(&pid, argv.front(), records.actions(), records.attributes(), argv.data(),
                     options.commitToken ? envp.data() : environ);
  // posix_spawn returns the error number instead of setting errno, so rc is what describe()
  // reports, for example "prog: No such file or directory".
  if (rc != 0) return fail(describe(rc, arguments.front()));
  token.closeChildEnd();
  // The read end of input and the write end of output stay in the PipeEnds and are closed when
  // they go out of scope.
  ChildProcess child(pid, input.take(1), output.take(0));
  child.setCommitToken(std::move(token));
  return child;
}

ChildProcess spawnProcess(const CommandLine &commandLine, const SpawnOptions &options,
                          ExitStatus *failure) {
  if (commandLine.empty()) {
    if (failure) *failure = ExitStatus::notStarted("no program named");
    return ChildProcess();
  }
  return spawnProcess(commandLine.argv(), options, failure);
}

ExitStatus runAndWait(const CommandLine &commandLine, const SpawnOptions &options) {
  ExitStatus failure;
  ChildProcess child = spawnProcess(commandLine, options, &failure);
  if (!child.valid()) return failure;
  return child.waitForExit();
}

}  // namespace varelune
