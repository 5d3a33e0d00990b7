// The calling thread: who it is, and giving its turn to another thread.
// Neither takes any system object, so a module that uses them holds nothing
// that its unloading would have to give back.
#ifndef PARVENIX_PLATFORM_THREAD_H
#define PARVENIX_PLATFORM_THREAD_H

#include <cstdint>

// The system's number for the calling thread: never 0, and no two threads
// alive at once share one.
uint32_t CurrentThreadId();

// Lets another ready thread run before the caller goes on.
void YieldThread();

#endif
