// A step that runs once per process, with no system object behind it. The
// C++ runtime's call_once and guarded function-local statics each keep a
// handle or a thread-local slot of the runtime's that nothing gives back, and
// the Windows module, which carries its own copy of that runtime, would leave
// one behind at every unload.
#ifndef PARVENIX_LIBRARY_ONCE_FLAG_H
#define PARVENIX_LIBRARY_ONCE_FLAG_H

#include <atomic>
#include <cstdint>

#include "platform/Thread.h"

class OnceFlag {
 public:
  // Constant-initialised, so a static one is ready before any load-time code.
  constexpr OnceFlag() = default;
  OnceFlag(const OnceFlag&) = delete;
  OnceFlag& operator=(const OnceFlag&) = delete;

  // Runs `step` at the first call; every caller, also one that races the
  // first on another thread, returns only after the step is complete. The
  // steps it guards are short, so a racing caller yields until then.
  template <typename Step>
  void Run(Step step) {
    if (state_.load(std::memory_order_acquire) == kDone) return;
    int32_t expected = kNotRun;
    if (state_.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel)) {
      step();
      state_.store(kDone, std::memory_order_release);
      return;
    }
    while (state_.load(std::memory_order_acquire) != kDone) YieldThread();
  }

  bool Done() const { return state_.load(std::memory_order_acquire) == kDone; }

 private:
  static constexpr int32_t kNotRun = 0;
  static constexpr int32_t kRunning = 1;
  static constexpr int32_t kDone = 2;
  std::atomic<int32_t> state_{kNotRun};
};

#endif
