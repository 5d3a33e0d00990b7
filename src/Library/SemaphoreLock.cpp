/*
 * The constructors block in Wait and the destructor signals, so the semaphore must outlive the
 * lock.
 */
#include "Library/SemaphoreLock.h"

#include "Library/Tools.h"

SemaphoreLock::SemaphoreLock(GSemaphore* semaphore, const char* file, int32_t line)
    : semaphore_(semaphore), ticket_(-1), line_(line) {
  // Copied, so the destructor can still pass the site once the caller's text is gone.
  StrCopy(file_, file, GSemaphore::kTextSize);
  semaphore_->Wait(file_, line_, &ticket_);
}

SemaphoreLock::SemaphoreLock(GSemaphore* semaphore) : semaphore_(semaphore), ticket_(-1), line_(0) {
  ZeroStr(file_, __FILE__, __LINE__);
  semaphore_->Wait(EmptyString, 0, &ticket_);
}

SemaphoreLock::~SemaphoreLock() { semaphore_->Signal(file_, line_, ticket_); }
