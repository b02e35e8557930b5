#include "platform/base/exitcleanup.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>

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

void onFatalSignal(int signal) {
  runExitCleanups();
  sigaction(signal, &gPrevious[indexOf(signal)], nullptr);
  raise(signal);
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
  sigset_t fatal;
  sigemptyset(&fatal);
  for (int signal : kSignals) sigaddset(&fatal, signal);
  pthread_sigmask(SIG_BLOCK, &fatal, &before_);
}

FatalSignalsBlocked::~FatalSignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void runExitCleanups() {
  for (std::atomic<ExitCleanup> &slot : gCleanups)
    if (const ExitCleanup cleanup = slot.load()) cleanup();
}

}  // namespace varelune::base
