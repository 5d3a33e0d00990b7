#include "platform/AppendFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int OpenForAppend(const char* path) {
  int file;
  do {
    file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (file < 0 && errno == EINTR);
  return file;
}

bool Lock(int file, int operation) {
  int result;
  do {
    result = flock(file, operation);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// True when `file` is still the file that `path` names.
bool StillAtPath(int file, const char* path) {
  struct stat opened {}, named {};
  if (fstat(file, &opened) != 0 || stat(path, &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Sets the file back to `size` bytes.
bool CutBack(int file, off_t size) {
  int result;
  do {
    result = ftruncate(file, size);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

bool AppendToFile(const char* path, const char* bytes, size_t length) {
  int file = OpenForAppend(path);
  if (file < 0) return false;
  // Appends take turns, each under an exclusive lock, like a trim's hold:
  // one cut short can then take its piece back without taking another
  // append's line with it. Each turn of the loop follows one trim that
  // replaced the file while we waited; there is no bound, since giving up
  // would write into a file that is gone. A file system without flock gets
  // the append unguarded.
  bool locked;
  while ((locked = Lock(file, LOCK_EX)) && !StillAtPath(file, path)) {
    close(file);
    file = OpenForAppend(path);
    if (file < 0) return false;
  }
  struct stat before {};
  const bool measured = locked && fstat(file, &before) == 0;
  size_t written = 0;
  while (written < length) {
    const ssize_t step = write(file, bytes + written, length - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) break;
    written += static_cast<size_t>(step);
  }
  const bool wrote = written == length;
  // A full disk keeps the piece that fitted, and the next line would follow
  // right behind it: the cut line goes, so that it costs only itself.
  if (!wrote && written > 0 && measured) (void)CutBack(file, before.st_size);
  // Closing releases the lock.
  const bool closed = close(file) == 0;
  return wrote && closed;
}

bool HoldFile(const char* path, FileHold* hold) {
  int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  // As for an append: a trim of another process may have replaced the file
  // while we waited, and a hold on the old one keeps no append off the new.
  // Without flock the hold keeps nothing off, and the trim runs unguarded.
  while (Lock(file, LOCK_EX) && !StillAtPath(file, path)) {
    close(file);
    file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
  }
  hold->handle = file;
  return true;
}

void ReleaseFile(FileHold* hold) {
  if (hold->handle >= 0) close(static_cast<int>(hold->handle));
  hold->handle = -1;
}

// rename replaces the target in one step: an append finds the old log or the
// new one, never no file.
bool RenameReplacing(const char* from, const char* to) { return std::rename(from, to) == 0; }
