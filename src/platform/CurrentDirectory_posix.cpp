#include "platform/CurrentDirectory.h"

#include <unistd.h>

#include <cstring>

bool ReadCurrentDirectory(char* buffer, int32_t size) {
  if (size < 1) return false;
  buffer[0] = '\0';
  // One byte kept back for the closing slash.
  if (size < 2 || getcwd(buffer, static_cast<size_t>(size) - 1) == nullptr) {
    buffer[0] = '\0';
    return false;
  }
  const size_t length = std::strlen(buffer);
  if (length == 0 || buffer[length - 1] != '/') {
    buffer[length] = '/';
    buffer[length + 1] = '\0';
  }
  return true;
}
