/*
 * Builds the library's shared objects inside constant-initialised storage, so that one load
 * function, and not the C++ order of static initialisers, decides when each constructor runs. It
 * builds a row and at once registers that row's destroy function. At-exit functions run last
 * registered first, so the list goes first and the two logs last. A new row needs both its build
 * and its registration, placed after whatever it relies on.
 */
#include "Library/StartupObjects.h"

#include <cstdlib>

#include "Library/DebugTrace.h"
#include "platform/LoadOrder.h"

StaticObject<LogFile> EventLog("EventLog");
StaticObject<LogFile> ExceptionLog("ExceptionLog");
StaticObject<ErrorReporter> ErrorReporterObject("ErrorReporter");
InterlockedValue LibraryFlags[4] = {InterlockedValue(false), InterlockedValue(false),
                                    InterlockedValue(true), InterlockedValue(false)};
// The labels tell the four apart in the journal; each semaphore's own name is the default
// "GSemaphore".
StaticObject<GSemaphore> LibrarySemaphores[kLibrarySemaphores] = {
    StaticObject<GSemaphore>("GSemaphore 1"), StaticObject<GSemaphore>("GSemaphore 2"),
    StaticObject<GSemaphore>("GSemaphore 3"), StaticObject<GSemaphore>("GSemaphore 4")};
StaticObject<LibraryInit> LibraryInitObject("LibraryInit");
InterlockedValue LibraryValue(false);
StaticObject<GSemaphore> debug_trace_s("debug_trace_s");
StaticObject<GSemaphore> r_trace_s("r_trace_s");
int32_t LibraryNumber = 1000;
StaticObject<GSemaphore> inst_s("inst_s");
StaticObject<std::vector<void*>> LibraryList("list");

namespace {

// One destruction for each row, the row's objects in the reverse order of
// their building. StaticObject guards each against a second run.
void DestroyLogs() {
  ExceptionLog.Destroy();
  EventLog.Destroy();
}
void DestroyErrorReporter() { ErrorReporterObject.Destroy(); }
void DestroyLibrarySemaphores() {
  // Runs 3, 2, 1, 0, so "GSemaphore 4" is destroyed first.
  for (int32_t i = kLibrarySemaphores - 1; i >= 0; --i) LibrarySemaphores[i].Destroy();
}
void DestroyLibraryInit() { LibraryInitObject.Destroy(); }
void DestroyTraceSemaphores() {
  r_trace_s.Destroy();
  debug_trace_s.Destroy();
}
void DestroyInstSemaphore() { inst_s.Destroy(); }
void DestroyLibraryList() { LibraryList.Destroy(); }

// The at-exit list of the library itself: run at exit and, for a library that
// is unloaded, when it is unloaded.
void AtExit(void (*destroy)()) { (void)std::atexit(destroy); }

}  // namespace

PX_LOAD_FUNCTION(PX_LOAD_ORDER_FOUNDATION) void BuildStartupObjects() {
  EventLog.Build("EventLog.txt");
  ExceptionLog.Build("ExceptionLog.txt");
  AtExit(DestroyLogs);
  ErrorReporterObject.Build();
  AtExit(DestroyErrorReporter);
  for (StaticObject<GSemaphore>& semaphore : LibrarySemaphores) semaphore.Build();
  AtExit(DestroyLibrarySemaphores);
  // The constructor does this object's whole work, preparing the time stamps; the logs can be
  // built before it because their constructor writes no line.
  LibraryInitObject.Build();
  AtExit(DestroyLibraryInit);
  debug_trace_s.Build("debug_trace_s", true);
  r_trace_s.Build("r_trace_s", true);
  AtExit(DestroyTraceSemaphores);
  inst_s.Build("inst_s", true);
  AtExit(DestroyInstSemaphore);
  LibraryList.Build();
  AtExit(DestroyLibraryList);
}
