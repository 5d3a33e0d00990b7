// Atomic read-modify-write operations on one pointer-wide signed value: the
// exchange, increment and decrement that the semaphore counter and the
// process-wide records are changed by. Each is a full barrier.
#ifndef PARVENIX_PLATFORM_INTERLOCKED_H
#define PARVENIX_PLATFORM_INTERLOCKED_H

#include <cstdint>

// Stores `value` and returns the value it replaced.
inline intptr_t InterlockedExchange(intptr_t* target, intptr_t value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

// Adds 1 and returns the new value.
inline intptr_t InterlockedIncrement(intptr_t* target) {
  return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

// Subtracts 1 and returns the new value.
inline intptr_t InterlockedDecrement(intptr_t* target) {
  return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}

// A plain load: one ordinary move on every processor we build for, but
// declared atomic so that a read racing with the operations above is defined.
inline intptr_t InterlockedRead(const intptr_t* target) {
  return __atomic_load_n(target, __ATOMIC_RELAXED);
}

#endif
