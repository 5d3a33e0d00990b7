#include "Library/ErrorReporter.h"

#include <cstdarg>
#include <cstdio>

#include "Library/DebugTrace.h"
#include "Library/Exception.h"
#include "Library/LogFile.h"
#include "Library/SemaphoreLock.h"
#include "Library/StartupObjects.h"
#include "platform/Thread.h"

std::atomic<uint8_t> OutOfMemoryFlag{0};
OutOfMemoryHandler ErrorReporter::previous_handler_ = nullptr;

const MessageHandler MessageHandlers[4] = {TraceMessage, TraceMessage, EventMessage,
                                           ExceptionMessage};

namespace {

constexpr int32_t kMessageBuffer = 1024;
constexpr int32_t kExceptionHandler = 3;

// The thread inside ShowError, 0 for none. Only the thread that holds the
// class semaphore writes it, so a thread finds its own number here only when
// it came back into ShowError from inside it. A number rather than a
// thread-local flag: the Windows module's runtime gives no thread-local slot
// back when the module is unloaded.
std::atomic<uint32_t> showing_thread{0};

}  // namespace

ErrorReporter::ErrorReporter() { previous_handler_ = SetOutOfMemoryHandler(OnOutOfMemory); }

ErrorReporter::~ErrorReporter() {
  if (previous_handler_ != nullptr) SetOutOfMemoryHandler(previous_handler_);
}

bool ErrorReporter::ShowError(const char* text) {
  const uint32_t self = CurrentThreadId();
  if (showing_thread.load(std::memory_order_relaxed) == self) return false;
  if (ClassSemaphore() == nullptr) program_bug(__FILE__, __LINE__);
  SemaphoreLock lock(ClassSemaphore(), __FILE__, __LINE__);
  showing_thread.store(self, std::memory_order_relaxed);
  const bool shown = MessageHandlers[kExceptionHandler](text);
  showing_thread.store(0, std::memory_order_relaxed);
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
