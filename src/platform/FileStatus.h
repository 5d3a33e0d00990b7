// What the C runtime's file-status call tells about a file: its size, its
// creation time and its type and permission bits.
#ifndef PARVENIX_PLATFORM_FILE_STATUS_H
#define PARVENIX_PLATFORM_FILE_STATUS_H

#include <cstdint>

struct FileStatus {
  int64_t size;           // bytes
  int64_t creation_time;  // seconds since 1970-01-01 00:00:00 UTC
  uint16_t mode;          // file-type and permission bits
};

// Reads the status of the file at `path` (following links). False, with
// `status` untouched, when the file is missing or cannot be examined.
bool ReadFileStatus(const char* path, FileStatus* status);

#endif
