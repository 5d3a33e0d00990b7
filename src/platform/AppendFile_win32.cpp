#include "platform/AppendFile.h"

#include <share.h>

#include <cstdio>

bool AppendToFile(const char* path, const char* bytes, size_t length) {
  // Shared for reading and writing by every other opener. Binary mode: the
  // caller's bytes already carry CR LF line ends. The stream's buffer holds
  // the whole line, so it reaches the file in one write at the close.
  std::FILE* file = _fsopen(path, "ab", _SH_DENYNO);
  if (file == nullptr) return false;
  const bool wrote = std::fwrite(bytes, 1, length, file) == length;
  const bool closed = std::fclose(file) == 0;
  return wrote && closed;
}
