#include <windows.h>

#include "platform/CurrentDirectory.h"

// GetCurrentDirectoryA gives the directory without a closing backslash (but
// for a drive's root), and AppendPath adds one.
bool ReadCurrentDirectory(char* buffer, int32_t size) {
  if (size < 1) return false;
  buffer[0] = '\0';
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), buffer);
  // 0 is a failure; a length of `size` or more is the room it would need.
  if (length == 0 || length >= static_cast<DWORD>(size)) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}
