/*
 * Obtains memory and, when an attempt fails, repeats it for as long as the installed handler
 * returns non-zero; a shared counter can make attempts fail on purpose.
 */
#include "Library/Allocation.h"

#include <cstdint>

#include "Library/InterlockedValue.h"

namespace {

InterlockedValue handler_slot(false);
InterlockedValue injected_failures(false);

bool TakeInjectedFailure() {
  if (injected_failures.Value() <= 0) return false;
  // With one failure left, two threads can both pass the check above; their decrements give 0 and
  // -1, so only the first takes it.
  if (injected_failures.Decrement() >= 0) return true;
  injected_failures.Increment();  // another thread took the last one
  return false;
}

}  // namespace

OutOfMemoryHandler SetOutOfMemoryHandler(OutOfMemoryHandler handler) {
  void* previous = handler_slot.Pointer();
  handler_slot = reinterpret_cast<void*>(handler);
  return reinterpret_cast<OutOfMemoryHandler>(previous);
}

void* LibraryAllocate(size_t bytes) {
  for (;;) {
    // Runs again on every retry, so injected failures are used up per attempt, not per call.
    void* memory = TakeInjectedFailure() ? nullptr : ::operator new(bytes, std::nothrow);
    if (memory != nullptr) return memory;
    const auto handler = reinterpret_cast<OutOfMemoryHandler>(handler_slot.Pointer());
    // The handler's count is 32-bit; a larger request reports the largest.
    const uint32_t reported = bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
    if (handler == nullptr || handler(reported) == 0) return nullptr;
  }
}

void LibraryFree(void* memory) { ::operator delete(memory); }

void FailNextAllocations(int32_t count) { injected_failures = count; }
