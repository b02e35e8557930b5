#pragma once

#include <cstdint>

namespace varelune::ape {

using ProgressCallback = void (*)(std::int32_t percentDone);

// The caller's progress value (0 to 100000), callback and kill flag for one
// operation. The value is written and the callback called whenever the
// operation has advanced by a further step, and once more at the end.
class ProgressReporter {
 public:
  ProgressReporter(std::int32_t *percentDone, ProgressCallback callback,
                   const std::int32_t *killFlag)
      : percentDone_(percentDone), callback_(callback), killFlag_(killFlag) {}

  // done of total work units; reports when the value moved by a step.
  void update(std::uint64_t done, std::uint64_t total) {
    const std::int32_t value =
        total == 0 ? kComplete : static_cast<std::int32_t>(done * kComplete / total);
    if (value >= lastReported_ + kStep || (value == kComplete && lastReported_ != kComplete)) {
      report(value);
    }
  }
  void finish() {
    if (lastReported_ != kComplete) report(kComplete);
  }
  bool killed() const { return killFlag_ != nullptr && *killFlag_ != 0; }

  static constexpr std::int32_t kComplete = 100000;

 private:
  static constexpr std::int32_t kStep = 1000;  // one percent

  void report(std::int32_t value) {
    lastReported_ = value;
    if (percentDone_ != nullptr) *percentDone_ = value;
    if (callback_ != nullptr) callback_(value);
  }

  std::int32_t *percentDone_;
  ProgressCallback callback_;
  const std::int32_t *killFlag_;
  std::int32_t lastReported_ = -kStep;
};

}  // namespace varelune::ape
