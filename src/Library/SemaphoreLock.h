// Holds a GSemaphore for the length of a scope: takes it when built, releases
// it when destroyed, optionally recording the call site that took it.
#ifndef PARVENIX_LIBRARY_SEMAPHORE_LOCK_H
#define PARVENIX_LIBRARY_SEMAPHORE_LOCK_H

#include <cstdint>

#include "Library/GSemaphore.h"

class SemaphoreLock {
 public:
  // `file` is cut to 127 characters.
  SemaphoreLock(GSemaphore* semaphore, const char* file, int32_t line);
  explicit SemaphoreLock(GSemaphore* semaphore);
  ~SemaphoreLock();

  SemaphoreLock(const SemaphoreLock&) = delete;
  SemaphoreLock& operator=(const SemaphoreLock&) = delete;

 private:
  GSemaphore* semaphore_;
  int32_t ticket_;
  char file_[GSemaphore::kTextSize];
  int32_t line_;
};

#endif
