#include "platform/Interlocked.h"

intptr_t InterlockedExchange(intptr_t* target, intptr_t value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

intptr_t InterlockedIncrement(intptr_t* target) {
  return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

intptr_t InterlockedDecrement(intptr_t* target) {
  return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
