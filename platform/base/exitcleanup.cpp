#include "platform/base/exitcleanup.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace varelune::base {

namespace {

constexpr int kCleanups = 8;
std::atomic<ExitCleanup> gCleanups[kCleanups];

// The ends a handler can see that leave the process intact: asked to stop,
// or ended by the program itself (abort(), as when a library it was built
// with cannot be loaded). A crash is not among them: what it left in memory
// may be wrong, paths in the table included, and its temporaries are swept
// up later like those of any other hard end.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction gPrevious[kSignalCount];

int indexOf(int signal) {
  for (int i = 0; i < kSignalCount; ++i)
    if (kSignals[i] == signal) return i;
  return 0;
}

// Scopes that are making something the table must know of, on any thread;
// and whether a fatal signal is being handled.
std::atomic<int> gMaking{0};
std::atomic<bool> gEnding{false};

void sleepMs(long ms) {
  const timespec pause{0, ms * 1000000L};
  ::nanosleep(&pause, nullptr);
}

// How long an end waits for a file being made, and a maker for an end.
constexpr int kEndingWaitMs = 2000;

void runTableAtEnd() {
  // The signal may reach another thread than the one making a file: let it
  // finish putting the file in the table (it is not interrupted), and let
  // no new one start, before the table is run.
  gEnding.store(true);
  for (int waited = 0; gMaking.load() > 0 && waited < kEndingWaitMs; ++waited) sleepMs(1);
  runExitCleanups();
}

// Calls the handler that was there before ours as the kernel would have:
// with its own mask, once only when it asked for that.
void callEarlier(int index, int signal, siginfo_t *info, void *context) {
  const struct sigaction earlier = gPrevious[index];
  if (earlier.sa_flags & SA_RESETHAND) {
    gPrevious[index].sa_handler = SIG_DFL;
    gPrevious[index].sa_flags = 0;
  }
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &earlier.sa_mask, &before);
  if (earlier.sa_flags & SA_SIGINFO)
    earlier.sa_sigaction(signal, info, context);
  else
    earlier.sa_handler(signal);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Flags that mean nothing for these signals (they concern SIGCHLD only):
// every copy of the table installs its handler with them, so that one copy
// can tell another (each .Dll holds one) from a handler of another kind.
constexpr int kTableFlags = SA_NOCLDSTOP | SA_NOCLDWAIT;

bool isTableCopy(const struct sigaction &action) {
  return (action.sa_flags & SA_SIGINFO) && (action.sa_flags & kTableFlags) == kTableFlags;
}

// Whether the process ends when our handler returns: the earlier handler
// put the default back and raised the signal again (as another table of
// this kind does).
bool endsOnReturn(int signal) {
  struct sigaction now {};
  sigset_t pending;
  sigemptyset(&pending);
  return sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL &&
         sigpending(&pending) == 0 && sigismember(&pending, signal) == 1;
}

// abort() ends the program whatever a handler does (raise(SIGABRT) may not;
// the two look alike here).
bool selfAbort(int signal, const siginfo_t *info) {
  return signal == SIGABRT && info && info->si_code <= 0 && info->si_pid == getpid();
}

void onFatalSignal(int signal, siginfo_t *info, void *context) {
  const int index = indexOf(signal);
  if (gPrevious[index].sa_handler == SIG_DFL) {
    const bool again = gEnding.load();
    runTableAtEnd();
    struct sigaction replaced {};
    sigaction(signal, &gPrevious[index], &replaced);
    // Another table of this kind (each .Dll holds one) may have put its
    // handler over ours while ours ran, on the thread that goes on making
    // files: the signal goes to it first, so that its table runs too. It
    // calls ours again, and then the default stays.
    if (!again && (replaced.sa_flags & SA_SIGINFO) && replaced.sa_sigaction != onFatalSignal)
      sigaction(signal, &replaced, nullptr);
    // Delivered once this handler returns.
    raise(signal);
    return;
  }
  // Another copy of the table under ours runs its own only once the signal
  // is sure to end the process, and so does ours after it. A handler of
  // another kind may end the program without returning (_exit): our table
  // runs before it. Should it let the program live on, the writers of the
  // moment find their temporaries gone and fail, keeping the older files.
  const bool underTable = isTableCopy(gPrevious[index]);
  if (!underTable) runTableAtEnd();
  callEarlier(index, signal, info, context);
  if (endsOnReturn(signal)) {
    if (underTable) runTableAtEnd();
    return;
  }
  if (underTable && selfAbort(signal, info)) runTableAtEnd();
  // The program lives on (or abort() ends it at once): writers may start again.
  gEnding.store(false);
}

void install() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(runExitCleanups);
    for (int i = 0; i < kSignalCount; ++i) {
      struct sigaction current {};
      sigaction(kSignals[i], nullptr, &current);
      if (current.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_sigaction = onFatalSignal;
      // System calls the signal interrupts restart as the earlier handler had them.
      action.sa_flags = SA_SIGINFO | kTableFlags | (current.sa_flags & SA_RESTART);
      sigemptyset(&action.sa_mask);
      sigaction(kSignals[i], &action, &gPrevious[i]);
    }
  });
}

}  // namespace

bool addExitCleanup(ExitCleanup cleanup) {
  install();
  for (std::atomic<ExitCleanup> &slot : gCleanups) {
    if (slot.load() == cleanup) return true;
    ExitCleanup none = nullptr;
    if (slot.compare_exchange_strong(none, cleanup)) return true;
  }
  return false;
}

FatalSignalsBlocked::FatalSignalsBlocked() {
  // The handler is in place before anything is made: a signal taken by
  // another thread meanwhile then waits for this scope instead of ending
  // the program with the scope's work half done.
  install();
  sigset_t fatal;
  sigemptyset(&fatal);
  for (int signal : kSignals) sigaddset(&fatal, signal);
  pthread_sigmask(SIG_BLOCK, &fatal, &before_);
  // Bounded: an end that takes longer than the table's own wait has let
  // the program live on.
  for (int waited = 0;; ++waited) {
    gMaking.fetch_add(1);
    if (!gEnding.load() || waited >= kEndingWaitMs) return;
    // The program is ending on another thread: make nothing it cannot clean.
    gMaking.fetch_sub(1);
    sleepMs(1);
  }
}

FatalSignalsBlocked::~FatalSignalsBlocked() {
  gMaking.fetch_sub(1);
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void runExitCleanups() {
  for (std::atomic<ExitCleanup> &slot : gCleanups)
    if (const ExitCleanup cleanup = slot.load()) cleanup();
}

}  // namespace varelune::base
