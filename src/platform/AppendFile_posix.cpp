#include "platform/AppendFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Runs `call` again while a signal interrupts it; its last result.
template <typename Call>
int Retrying(Call call) {
  int result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

int Open(const char* path, int flags) {
  return Retrying([&] { return open(path, flags | O_CLOEXEC, 0666); });
}

bool Lock(int file, int operation) {
  return Retrying([&] { return flock(file, operation); }) == 0;
}

// True when `file` is still the file that `path` names.
bool StillAtPath(int file, const char* path) {
  struct stat opened {}, named {};
  if (fstat(file, &opened) != 0 || stat(path, &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens the file at `path` and holds it exclusively; -1 when it cannot be
// opened. A trim, of this process or another, may replace the file while we
// wait, and a hold on the old one keeps nothing off the new: each turn of
// the loop follows one such trim. There is no bound, since giving up would
// write into, or trim, a file that is gone. `locked` tells whether the hold
// was had: a file system without flock gets the file unguarded.
int OpenHeldAtPath(const char* path, int flags, bool* locked) {
  int file = Open(path, flags);
  while (file >= 0 && (*locked = Lock(file, LOCK_EX)) && !StillAtPath(file, path)) {
    close(file);
    file = Open(path, flags);
  }
  return file;
}

}  // namespace

bool AppendToFile(const char* path, const char* bytes, size_t length) {
  // Appends take turns, like a trim's hold: one cut short can then take its
  // piece back without taking another append's line with it.
  bool locked = false;
  const int file = OpenHeldAtPath(path, O_WRONLY | O_APPEND | O_CREAT, &locked);
  if (file < 0) return false;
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
  if (!wrote && written > 0 && measured)
    (void)Retrying([&] { return ftruncate(file, before.st_size); });
  // Closing releases the lock.
  const bool closed = close(file) == 0;
  return wrote && closed;
}

bool HoldFile(const char* path, FileHold* hold) {
  bool locked = false;
  const int file = OpenHeldAtPath(path, O_RDONLY, &locked);
  if (file < 0) return false;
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
