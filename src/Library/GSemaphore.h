// The library's one kind of lock: a binary semaphore on an auto-reset event
// and an interlocked state counter, with a name that serves its messages.
//
// State: 1 free; 0 taken, nobody waiting; -n taken, n threads waiting or about
// to wait; 2 or more, more releases than takings (misuse). Every wait goes to
// the event: the counter only records, it never decides whether to block.
// Not recursive, and without an owner: any thread may release it.
#ifndef PARVENIX_LIBRARY_G_SEMAPHORE_H
#define PARVENIX_LIBRARY_G_SEMAPHORE_H

#include <cstdint>

#include "Library/InterlockedValue.h"
#include "platform/Event.h"

class GSemaphore {
 public:
  // Free (state 1) or taken (state 0). A name longer than 127 characters is
  // cut; a null name is a program_bug.
  GSemaphore(const char* name, bool free);
  GSemaphore();  // "GSemaphore", free
  // A state other than 0 or 1 here means a waiter or an unmatched release: a
  // program_bug after the line "Abnormal semaphore state: ...".
  ~GSemaphore();

  GSemaphore(const GSemaphore&) = delete;
  GSemaphore& operator=(const GSemaphore&) = delete;

  // Takes the semaphore, waiting without a time limit.
  void Wait();
  // As Wait, then records "After wait: File: %s, Line: %d". The ticket is
  // neither read nor changed.
  void Wait(const char* file, int32_t line, int32_t* ticket);
  // Releases the semaphore.
  void Signal();
  // Records "Before signal: File: %s, Line: %d", then releases.
  void Signal(const char* file, int32_t line, int32_t ticket);

  // For diagnostics and tests; no operation of the library reads them.
  int32_t state() const { return state_.Value(); }
  const char* name() const { return name_; }
  const char* last_operation() const { return last_operation_; }
  EventHandle event() const { return event_; }

  static constexpr int32_t kTextSize = 128;

 private:
  EventHandle event_;
  InterlockedValue state_;
  char name_[kTextSize];
  char last_operation_[kTextSize];
};

#endif
