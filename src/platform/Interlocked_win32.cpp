// The kernel's interlocked operations on a 32-bit value: on 32-bit Windows a
// pointer-wide value is one LONG.
#include <windows.h>

#include "platform/Interlocked.h"

static_assert(sizeof(intptr_t) == sizeof(LONG), "a pointer-wide value is one LONG");

namespace {

LONG volatile* AsLong(intptr_t* target) { return reinterpret_cast<LONG volatile*>(target); }

// The system's calls, taken before their names are freed for ours below.
LONG SystemExchange(intptr_t* target, intptr_t value) {
  return InterlockedExchange(AsLong(target), static_cast<LONG>(value));
}
LONG SystemIncrement(intptr_t* target) { return InterlockedIncrement(AsLong(target)); }
LONG SystemDecrement(intptr_t* target) { return InterlockedDecrement(AsLong(target)); }

}  // namespace

// windows.h maps these names to the compiler's intrinsics.
#undef InterlockedExchange
#undef InterlockedIncrement
#undef InterlockedDecrement

intptr_t InterlockedExchange(intptr_t* target, intptr_t value) {
  return SystemExchange(target, value);
}

intptr_t InterlockedIncrement(intptr_t* target) { return SystemIncrement(target); }

intptr_t InterlockedDecrement(intptr_t* target) { return SystemDecrement(target); }
