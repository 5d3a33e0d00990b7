// Atomic read-modify-write operations on one pointer-wide signed value: the
// exchange, increment and decrement that the semaphore counter and the
// process-wide records are changed by. Each is a full barrier.
#ifndef PARVENIX_PLATFORM_INTERLOCKED_H
#define PARVENIX_PLATFORM_INTERLOCKED_H

#include <cstdint>

// Stores `value` and returns the value it replaced.
intptr_t InterlockedExchange(intptr_t* target, intptr_t value);

// Adds 1 and returns the new value.
intptr_t InterlockedIncrement(intptr_t* target);

// Subtracts 1 and returns the new value.
intptr_t InterlockedDecrement(intptr_t* target);

// A plain load: one ordinary move on every processor we build for, but
// declared atomic so that a read racing with the operations above is defined.
inline intptr_t InterlockedRead(const intptr_t* target) {
  return __atomic_load_n(target, __ATOMIC_RELAXED);
}

#endif
