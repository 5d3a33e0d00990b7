#include <windows.h>

#include "platform/AppendFile.h"

// The kernel's file calls rather than the C runtime's: an append must wait on
// a trim's hold, and Windows can only make a writer wait through a byte-range
// lock. The lock covers one byte far beyond any log's end, so that it keeps
// appends off without barring the trim from reading the file's lines.
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kHoldOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kHoldOffsetLow = 0xFFFFFFFE;

// A trim replaces the file at most once while it is held, so two tries are
// enough in practice; the bound only keeps a pathological race from looping.
constexpr int kOpenTries = 16;

OVERLAPPED HoldByte() {
  OVERLAPPED at{};
  at.Offset = kHoldOffsetLow;
  at.OffsetHigh = kHoldOffsetHigh;
  return at;
}

bool LockHoldByte(HANDLE file, DWORD flags) {
  OVERLAPPED at = HoldByte();
  return LockFileEx(file, flags, 0, 1, 0, &at) != FALSE;
}

void UnlockHoldByte(HANDLE file) {
  OVERLAPPED at = HoldByte();
  (void)UnlockFileEx(file, 0, 1, 0, &at);
}

HANDLE OpenForAppend(const char* path) {
  return CreateFileA(path, FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool SameFile(HANDLE file, HANDLE other) {
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return GetFileInformationByHandle(file, &a) != FALSE &&
         GetFileInformationByHandle(other, &b) != FALSE &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// True when `file` is still the file that `path` names.
bool StillAtPath(HANDLE file, const char* path) {
  const HANDLE named = CreateFileA(path, 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = SameFile(file, named);
  CloseHandle(named);
  return same;
}

}  // namespace

bool AppendToFile(const char* path, const char* bytes, size_t length) {
  HANDLE file = OpenForAppend(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  // An exclusive lock: appends take turns with each other, in this process
  // and in others, as well as with a trim's hold. Append access alone does
  // not keep writes that race whole on every implementation of the system.
  for (int tries = 1;
       tries < kOpenTries && LockHoldByte(file, LOCKFILE_EXCLUSIVE_LOCK) && !StillAtPath(file, path);
       ++tries) {
    // The trim that held the file has put another in its place.
    UnlockHoldByte(file);
    CloseHandle(file);
    file = OpenForAppend(path);
    if (file == INVALID_HANDLE_VALUE) return false;
  }
  DWORD written = 0;
  const bool wrote = length <= MAXDWORD &&
                     WriteFile(file, bytes, static_cast<DWORD>(length), &written, nullptr) != FALSE &&
                     written == length;
  // Released at once: the system frees a lock left at the close only later.
  UnlockHoldByte(file);
  const bool closed = CloseHandle(file) != FALSE;
  return wrote && closed;
}

bool HoldFile(const char* path, FileHold* hold) {
  const HANDLE file = CreateFileA(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Should the lock fail the trim runs unguarded, as where a system cannot lock.
  (void)LockHoldByte(file, LOCKFILE_EXCLUSIVE_LOCK);
  hold->handle = reinterpret_cast<intptr_t>(file);
  return true;
}

void ReleaseFile(FileHold* hold) {
  const HANDLE file = reinterpret_cast<HANDLE>(hold->handle);
  if (file != INVALID_HANDLE_VALUE && file != nullptr) {
    UnlockHoldByte(file);
    CloseHandle(file);
  }
  hold->handle = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
}

// Replaces the target in one step; every opener of the log shares deletion,
// so a held or waited-on log can be replaced.
bool RenameReplacing(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != FALSE;
}
