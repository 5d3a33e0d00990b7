/* MinGW's unistd.h, and the two POSIX calls the tests use that it lacks. */
#ifndef PARVENIX_TESTS_COMPAT_UNISTD_H
#define PARVENIX_TESTS_COMPAT_UNISTD_H

#pragma GCC system_header

#include_next <unistd.h>

#include <direct.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include "lean_windows.h"

#define _SC_PAGESIZE 30

static inline long sysconf(int name) {
  SYSTEM_INFO info;
  if (name != _SC_PAGESIZE) return -1;
  GetSystemInfo(&info);
  return (long)info.dwPageSize;
}

/* Replaces the trailing XXXXXX of `pattern` and creates that directory. */
static inline char *mkdtemp(char *pattern) {
  size_t length = strlen(pattern);
  for (int attempt = 0; attempt < 100; ++attempt) {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned value = (unsigned)GetTickCount() * 2654435761u + (unsigned)GetCurrentProcessId() * 40503u +
                     (unsigned)attempt * 977u;
    if (length < 6) return NULL;
    for (size_t i = length - 6; i < length; ++i) {
      pattern[i] = digits[value % 36];
      value /= 36;
    }
    if (_mkdir(pattern) == 0) return pattern;
  }
  return NULL;
}

#endif
