#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/AppendFile.h"

// Appends and a trim's hold take turns under a kernel mutex named after the
// log's full path, in this process and in every other of the session. A lock
// on the file itself would not do: Windows does not rename a file over one
// that is still open, and a hold must last until the trim's file has taken
// the log's name.
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kPathRoom = 4096;

// The mutex of the file at `path`: one name for every spelling of the path.
HANDLE OpenPathMutex(const char* path) {
  char full[kPathRoom];
  const DWORD length = GetFullPathNameA(path, kPathRoom, full, nullptr);
  if (length == 0 || length >= kPathRoom) return nullptr;
  uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a of the path, case folded
  for (DWORD i = 0; i < length; ++i) {
    char c = full[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
    hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  }
  char name[64];
  std::snprintf(name, sizeof name, "Local\\ParvenixLog-%08lx%08lx",
                static_cast<unsigned long>(hash >> 32), static_cast<unsigned long>(hash));
  return CreateMutexA(nullptr, FALSE, name);
}

// Takes the mutex; one left by a process that ended while holding it is
// taken as well. Null when there is no mutex: the caller goes on unguarded.
HANDLE TakePathMutex(const char* path) {
  const HANDLE mutex = OpenPathMutex(path);
  if (mutex == nullptr) return nullptr;
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return nullptr;
  }
  return mutex;
}

void GivePathMutex(HANDLE mutex) {
  if (mutex == nullptr) return;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

// Sets the file at `path` back to `size` bytes; append access cannot.
bool CutBack(const char* path, LARGE_INTEGER size) {
  const HANDLE file = CreateFileA(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool cut = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) != FALSE &&
                   SetEndOfFile(file) != FALSE;
  return CloseHandle(file) != FALSE && cut;
}

}  // namespace

bool AppendToFile(const char* path, const char* bytes, size_t length) {
  // Appends take turns too: append access alone does not keep writes that
  // race whole on every implementation of the system, and one cut short can
  // then take its piece back without taking another append's line with it.
  const HANDLE mutex = TakePathMutex(path);
  const HANDLE file = CreateFileA(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, kShareAll,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    GivePathMutex(mutex);
    return false;
  }
  LARGE_INTEGER before{};
  const bool measured = mutex != nullptr && GetFileSizeEx(file, &before) != FALSE;
  DWORD written = 0;
  const bool wrote = length <= MAXDWORD &&
                     WriteFile(file, bytes, static_cast<DWORD>(length), &written, nullptr) != FALSE &&
                     written == length;
  const bool closed = CloseHandle(file) != FALSE;
  // A full disk keeps the piece that fitted, and the next line would follow
  // right behind it: the cut line goes, so that it costs only itself.
  if (!wrote && measured) (void)CutBack(path, before);
  GivePathMutex(mutex);
  return wrote && closed;
}

bool HoldFile(const char* path, FileHold* hold) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return false;
  hold->handle = reinterpret_cast<intptr_t>(TakePathMutex(path));
  return true;
}

void ReleaseFile(FileHold* hold) {
  GivePathMutex(reinterpret_cast<HANDLE>(hold->handle));
  hold->handle = 0;
}

// Replaces the target in one step; nothing holds the log open meanwhile.
bool RenameReplacing(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != FALSE;
}
