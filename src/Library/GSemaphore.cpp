/*
 * Wait and Signal move the counter first and then call the event, which alone blocks or wakes
 * threads. The overloads taking a call site wrap the plain ones and share one text buffer. A
 * failed event call is logged and ends the process.
 */
#include "Library/GSemaphore.h"

#include <cinttypes>
#include <cstdio>

#include "Library/Exception.h"
#include "Library/Tools.h"

namespace {

// The handle in upper-case hex without leading zeros, at its full width.
uintptr_t HandleValue(EventHandle event) { return reinterpret_cast<uintptr_t>(event); }

}  // namespace

GSemaphore::GSemaphore(const char* name, bool free) : event_(nullptr), state_(0) {
  state_ = 0;
  event_ = CreateAutoResetEvent(free);
  if (event_ == nullptr) runtime_error(__FILE__, __LINE__, EmptyString, true);
  state_ = free ? 1 : 0;
  StrCopy(name_, name, kTextSize);
  ZeroStr(last_operation_, __FILE__, __LINE__);
}

GSemaphore::GSemaphore() : GSemaphore("GSemaphore", true) {}

GSemaphore::~GSemaphore() {
  const int32_t state = state_.Value();
  if (state != 0 && state != 1) {
    LogException("Abnormal semaphore state: %d, name: \"%s\"", static_cast<int>(state), name_);
    program_bug(__FILE__, __LINE__);
  }
  if (event_ != nullptr && !CloseEvent(event_))
    runtime_error(__FILE__, __LINE__, EmptyString, true);
}

void GSemaphore::Wait() {
  // Counted before blocking, so waiters show: from 1 the first taker leaves 0, a second leaves -1
  // until a Signal restores 0.
  state_.Decrement();
  if (!WaitForEvent(event_)) {
    LogException("Wait failed: semaphore( 0x%" PRIXPTR " ): %s", HandleValue(event_), name_);
    runtime_error(__FILE__, __LINE__, EmptyString, true);
  }
}

void GSemaphore::Wait(const char* file, int32_t line, int32_t* /*ticket*/) {
  Wait();
  // Written only once the semaphore is held, so waiting threads leave the holder's record alone.
  std::snprintf(last_operation_, sizeof last_operation_, "After wait: File: %s, Line: %d", file,
                static_cast<int>(line));
}

void GSemaphore::Signal() {
  state_.Increment();
  if (!SetEvent(event_)) {
    LogException("Signal failed semaphore( 0x%" PRIXPTR " ): %s", HandleValue(event_), name_);
    runtime_error(__FILE__, __LINE__, EmptyString, true);
  }
}

void GSemaphore::Signal(const char* file, int32_t line, int32_t /*ticket*/) {
  // Written before the release, because afterwards the next taker may be writing the same buffer.
  std::snprintf(last_operation_, sizeof last_operation_, "Before signal: File: %s, Line: %d", file,
                static_cast<int>(line));
  Signal();
}
