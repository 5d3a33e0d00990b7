// Kernel events: auto-reset and without a name, so each lives in this
// process alone.
#include <windows.h>

#include "platform/Event.h"
#include "platform/EventFaults.h"

namespace {

HANDLE AsHandle(EventHandle event) { return reinterpret_cast<HANDLE>(event); }

}  // namespace

EventHandle CreateAutoResetEvent(bool initially_set) {
  if (TakeFault(EventCall::kCreate)) return nullptr;
  return reinterpret_cast<EventHandle>(CreateEventA(nullptr, FALSE, initially_set ? TRUE : FALSE, nullptr));
}

bool SetEvent(EventHandle event) {
  if (event == nullptr || TakeFault(EventCall::kSet)) return false;
  return ::SetEvent(AsHandle(event)) != FALSE;
}

bool WaitForEvent(EventHandle event) {
  if (event == nullptr || TakeFault(EventCall::kWait)) return false;
  return WaitForSingleObject(AsHandle(event), INFINITE) == WAIT_OBJECT_0;
}

bool CloseEvent(EventHandle event) {
  if (event == nullptr || TakeFault(EventCall::kClose)) return false;
  return CloseHandle(AsHandle(event)) != FALSE;
}
