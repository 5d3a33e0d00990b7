// Auto-reset events: a set event lets exactly one wait through and resets
// itself as it does; a set event stays set once however often it is set again.
// Events have no name and work within the process only. Every call reports
// failure instead of ending the process, so that the caller can say who failed.
#ifndef PARVENIX_PLATFORM_EVENT_H
#define PARVENIX_PLATFORM_EVENT_H

struct PlatformEvent;
using EventHandle = PlatformEvent*;

// A new event, set when `initially_set`; null when it cannot be made.
EventHandle CreateAutoResetEvent(bool initially_set);

// Sets the event: one waiting thread passes, or the next wait passes at once.
bool SetEvent(EventHandle event);

// Waits without a time limit until the event is set, and resets it.
bool WaitForEvent(EventHandle event);

// Releases the event; nothing may wait on it any more.
bool CloseEvent(EventHandle event);

// Fault injection for tests: the next call of the given kind reports failure
// without doing anything.
enum class EventCall { kCreate, kSet, kWait, kClose };
void FailNextEventCall(EventCall call);

#endif
