// The path by which an error message leaves the library, and the handler that
// sends one whenever one of the library's own allocations finds no memory.
#ifndef PARVENIX_LIBRARY_ERROR_REPORTER_H
#define PARVENIX_LIBRARY_ERROR_REPORTER_H

#include <atomic>
#include <cstdint>

#include "Library/Allocation.h"
#include "Library/SynchronizedClass.h"

class ErrorReporter : public SynchronizedClass<ErrorReporter> {
 public:
  // Installs OnOutOfMemory as the library's out-of-memory handler.
  ErrorReporter();
  // Puts back the handler it replaced, when there was one; otherwise
  // OnOutOfMemory stays installed without a class semaphore.
  ~ErrorReporter() override;

  // Passes `text` to the exception handler of MessageHandlers under the class
  // semaphore. Without a class semaphore it is a program bug. Called again on
  // a thread that is already inside it (a receiver or a log write that runs
  // out of memory), it returns false at once: no second report, no wait on
  // the semaphore that thread holds.
  static bool ShowError(const char* text);

  static OutOfMemoryHandler previous_handler() { return previous_handler_; }

 private:
  static OutOfMemoryHandler previous_handler_;
};

// Set to 1 by every call of OnOutOfMemory; nothing reads it. Atomic, since
// allocations may fail on two threads at once.
extern std::atomic<uint8_t> OutOfMemoryFlag;

// Writes "Memory not enough when allocating %u bytes of memory!" through
// ReportError and gives up: always 0, so the allocation yields null.
int32_t OnOutOfMemory(uint32_t bytes);

// Formats into 1,024 bytes (cut to 1,023 characters) and shows the text.
bool ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The message functions: each traces the text; the event and exception ones
// then write it unchanged as one time-stamped line of their log object.
using MessageHandler = bool (*)(const char* text);
bool TraceMessage(const char* text);
bool EventMessage(const char* text);
bool ExceptionMessage(const char* text);
// 0 and 1 trace, 2 writes the event log, 3 the exception log (ShowError's).
extern const MessageHandler MessageHandlers[4];

#endif
