// The debug trace: texts handed to an optional receiver under the semaphores
// "debug_trace_s" and "r_trace_s". The library sets no receiver, so its
// traces leave no mark outside it.
#ifndef PARVENIX_LIBRARY_DEBUG_TRACE_H
#define PARVENIX_LIBRARY_DEBUG_TRACE_H

#include <cstdint>

#include "Library/GSemaphore.h"
#include "Library/StaticObject.h"

// 1 at load; nothing changes it.
extern uint8_t TraceEnabled;
// The receiver of every traced text; null at load. It runs under "r_trace_s"
// (and under the error reporter's class semaphore for its messages), so it
// must neither trace nor report.
using TraceReceiver = void (*)(const char* text);
extern TraceReceiver TraceSink;

// Load-time objects (see StartupObjects).
extern StaticObject<GSemaphore> debug_trace_s;
extern StaticObject<GSemaphore> r_trace_s;

// Formats into 16,384 bytes (cut to 16,383 characters) and traces the text.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Hands `text` to the receiver; a null text is a program bug.
void TraceText(const char* text);

#endif
