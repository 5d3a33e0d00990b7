// The foundation library's load-time objects, built in one fixed order at
// load, each row registered with the at-exit list right after it is built,
// so that the unload destroys them in the reverse order:
//   EventLog, ExceptionLog; the error reporter; four "GSemaphore"
//   semaphores; the LibraryInit object; "debug_trace_s", "r_trace_s";
//   "inst_s"; the list.
// The class values of the two synchronized classes, the four flags, the
// further value and the number are constant-initialised and never destroyed.
#ifndef PARVENIX_LIBRARY_STARTUP_OBJECTS_H
#define PARVENIX_LIBRARY_STARTUP_OBJECTS_H

#include <cstdint>
#include <vector>

#include "Library/ErrorReporter.h"
#include "Library/GSemaphore.h"
#include "Library/InterlockedValue.h"
#include "Library/LibraryInit.h"
#include "Library/LogFile.h"
#include "Library/StaticObject.h"

// "EventLog.txt", which nothing writes, and "ExceptionLog.txt", which gets the
// out-of-memory messages; both in the directory that was current at load.
extern StaticObject<LogFile> EventLog;
extern StaticObject<LogFile> ExceptionLog;
extern StaticObject<ErrorReporter> ErrorReporterObject;
extern StaticObject<LibraryInit> LibraryInitObject;

// Built and destroyed with the others; nothing of the library uses them.
constexpr int32_t kLibrarySemaphores = 4;
extern InterlockedValue LibraryFlags[4];
extern StaticObject<GSemaphore> LibrarySemaphores[kLibrarySemaphores];
extern InterlockedValue LibraryValue;
extern int32_t LibraryNumber;
extern StaticObject<GSemaphore> inst_s;
extern StaticObject<std::vector<void*>> LibraryList;

#endif
