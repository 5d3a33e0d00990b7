#include "Library/ErrorReporter.h"

#include <cstdarg>
#include <cstdio>

#include "Library/DebugTrace.h"
#include "Library/Exception.h"
#include "Library/LogFile.h"
#include "Library/SemaphoreLock.h"
#include "Library/StartupObjects.h"

std::atomic<uint8_t> OutOfMemoryFlag{0};
OutOfMemoryHandler ErrorReporter::previous_handler_ = nullptr;

const MessageHandler MessageHandlers[4] = {TraceMessage, TraceMessage, EventMessage,
                                           ExceptionMessage};

namespace {

constexpr int32_t kMessageBuffer = 1024;
constexpr int32_t kExceptionHandler = 3;

// Set while this thread is inside ShowError.
thread_local bool showing_error = false;

}  // namespace

ErrorReporter::ErrorReporter() { previous_handler_ = SetOutOfMemoryHandler(OnOutOfMemory); }

ErrorReporter::~ErrorReporter() {
  if (previous_handler_ != nullptr) SetOutOfMemoryHandler(previous_handler_);
}

bool ErrorReporter::ShowError(const char* text) {
  if (showing_error) return false;
  if (ClassSemaphore() == nullptr) program_bug(__FILE__, __LINE__);
  SemaphoreLock lock(ClassSemaphore(), __FILE__, __LINE__);
  showing_error = true;
  const bool shown = MessageHandlers[kExceptionHandler](text);
  showing_error = false;
  return shown;
}

int32_t OnOutOfMemory(uint32_t bytes) {
  OutOfMemoryFlag.store(1, std::memory_order_relaxed);
  (void)ReportError("Memory not enough when allocating %u bytes of memory!", bytes);
  return 0;
}

bool ReportError(const char* format, ...) {
  char text[kMessageBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return ErrorReporter::ShowError(text);
}

bool TraceMessage(const char* text) {
  DebugTrace("%s\n", text);
  return true;
}

// The text is printed as a value, never used as a format: a percent sign in
// it reaches the log unchanged.
bool EventMessage(const char* text) {
  DebugTrace("%s\n", text);
  return EventLog->Printf("%s", text);
}

bool ExceptionMessage(const char* text) {
  DebugTrace("%s\n", text);
  return ExceptionLog->Printf("%s", text);
}
