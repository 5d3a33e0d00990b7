#include <windows.h>

#include "platform/Thread.h"

uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

// Sleep(0) would give the turn only to threads of the same priority.
void YieldThread() {
  if (!SwitchToThread()) Sleep(1);
}
