/*
 * Forwards both calls to the system, keeping no state.
 */
#include "platform/Thread.h"

#include <sched.h>
#include <unistd.h>

// A thread's pid_t is positive, so the cast preserves it.
uint32_t CurrentThreadId() { return static_cast<uint32_t>(gettid()); }

void YieldThread() { sched_yield(); }
