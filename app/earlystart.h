#pragma once

#include <thread>

namespace varelune::app {

// What Qt does on the main thread for the first window, once per process,
// begun ahead on a thread of its own so that it overlaps the making of the
// application. Qt finds it done when it asks.
class EarlyStart {
 public:
  EarlyStart() = default;
  ~EarlyStart();
  EarlyStart(const EarlyStart &) = delete;
  EarlyStart &operator=(const EarlyStart &) = delete;

  // fontconfig's configuration and font caches, which Qt reads when the
  // window's first text is measured. Before the application is made.
  void beginFontConfiguration();
  // Taken before the window is made. Safe to call again.
  void finish();

 private:
  std::thread fontConfiguration_;
};

}  // namespace varelune::app
