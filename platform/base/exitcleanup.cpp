#include "platform/base/exitcleanup.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <time.h>

namespace varelune::base {

namespace {

constexpr int kCleanups = 8;
std::atomic<ExitCleanup> gCleanups[kCleanups];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPrevious[3];

int indexOf(int signal) {
  for (int i = 0; i < 3; ++i)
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

void onFatalSignal(int signal) {
  // The signal may reach another thread than the one making a file: let it
  // finish putting the file in the table (it is not interrupted), and let
  // no new one start, before the table is run.
  gEnding.store(true);
  for (int waited = 0; gMaking.load() > 0 && waited < 2000; ++waited) sleepMs(1);
  runExitCleanups();
  const struct sigaction &previous = gPrevious[indexOf(signal)];
  sigaction(signal, &previous, nullptr);
  // Delivered with the earlier disposition once this handler returns.
  raise(signal);
  // A handler before ours may let the program live on.
  if (previous.sa_handler != SIG_DFL) gEnding.store(false);
}

void install() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(runExitCleanups);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) {
      struct sigaction current {};
      sigaction(kSignals[i], nullptr, &current);
      if (current.sa_handler == SIG_IGN) continue;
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
  for (;;) {
    gMaking.fetch_add(1);
    if (!gEnding.load()) return;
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
