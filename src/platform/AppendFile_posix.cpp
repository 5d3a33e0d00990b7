#include "platform/AppendFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool AppendToFile(const char* path, const char* bytes, size_t length) {
  // O_APPEND places each write at the end as one step, so that lines that two
  // threads or processes append at the same moment never overwrite each other.
  const int file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) return false;
  ssize_t written;
  do {
    written = write(file, bytes, length);
  } while (written < 0 && errno == EINTR);
  const bool wrote = written == static_cast<ssize_t>(length);
  const bool closed = close(file) == 0;
  return wrote && closed;
}
