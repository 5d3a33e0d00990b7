#include "Library/Tools.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

#include "Library/DateTime.h"
#include "Library/Exception.h"
#include "Library/FastMemCopy.h"
#include "platform/FileStatus.h"

char EmptyString[4] = {0, 0, 0, 0};

namespace {

// Addresses print as their whole value, as wide as a pointer is.
uintptr_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Out of line, so that the checked copy itself keeps no message buffer.
[[noreturn]] __attribute__((noinline, cold)) void RefuseMemCopyCount(const void* destination,
                                                                      const void* source,
                                                                      int32_t count) {
  char message[200];
  std::snprintf(message, sizeof message, "MemCopy( %" PRIXPTR "H, %" PRIXPTR "H, %d )",
                Address(destination), Address(source), static_cast<int>(count));
  runtime_error(__FILE__, __LINE__, message, true);
  __builtin_unreachable();
}

}  // namespace

char* StrCopy(char* destination, const char* source, int32_t size) {
  if (source == nullptr) program_bug(__FILE__, __LINE__);
  if (destination == nullptr || size < 1) return destination;
  // The characters taken, then zero bytes up to and including byte size - 1.
  const size_t room = static_cast<size_t>(size) - 1;
  const size_t length = strnlen(source, room);
  std::memcpy(destination, source, length);
  std::memset(destination + length, 0, room - length + 1);
  return destination;
}

char* StrCopyN(char* destination, const char* source, int32_t size, int32_t count) {
  if (source == nullptr || count < 0) program_bug(__FILE__, __LINE__);
  // count + 1 in 64 bits: a count of INT32_MAX must not overflow.
  const int64_t limit = static_cast<int64_t>(count) + 1;
  return StrCopy(destination, source, size < limit ? size : static_cast<int32_t>(limit));
}

char* StrCat(char* destination, const char* source, int32_t size) {
  if (source == nullptr) program_bug(__FILE__, __LINE__);
  if (destination == nullptr || size < 1) return destination;
  // Measured within the buffer: a destination without a terminator in its
  // size counts as full and is left alone.
  const int32_t length = static_cast<int32_t>(strnlen(destination, static_cast<size_t>(size)));
  if (length < size - 1) StrCopy(destination + length, source, size - length);
  return destination;
}

void* MemCopy(void* destination, const void* source, int32_t count) {
  if (destination == nullptr || source == nullptr) program_bug(__FILE__, __LINE__);
  if (count == 0) return destination;
  if (count < 0) RefuseMemCopyCount(destination, source, count);
  return FastMemCopy(destination, source, count);
}

uint32_t StrLen(const char* text, const char* file, int32_t line) {
  if (text == nullptr) {
    LogException("StrLen( NULL ): File: %s, Line: %i", file, static_cast<int>(line));
    program_bug(__FILE__, __LINE__);
  }
  return static_cast<uint32_t>(std::strlen(text));
}

void* ZeroMem(void* area, uint32_t count, const char* file, int32_t line) {
  if (area == nullptr || count == 0) {
    LogException("ZeroMem( 0x%" PRIXPTR ", %d ): File: %s, Line: %i", Address(area),
                 static_cast<int>(count), file, static_cast<int>(line));
    program_bug(__FILE__, __LINE__);
  }
  return std::memset(area, 0, count);
}

char* ZeroStr(char* text, const char* file, int32_t line) {
  if (text == nullptr) {
    LogException("ZeroStr( 0x%" PRIXPTR " ): File: %s, Line: %i", Address(text), file,
                 static_cast<int>(line));
    program_bug(__FILE__, __LINE__);
  }
  // EmptyString holds only zero bytes: the copy writes just the terminator.
  return StrCopy(text, EmptyString, 1);
}

int32_t PixelBytes(int32_t pixels, int32_t format) {
  const int64_t n = pixels;
  int64_t bytes;
  switch (format) {
    case 0: case 2: case 8: case 22: bytes = 2 * n; break;
    case 1: case 20: bytes = 3 * n; break;
    case 3: case 4: bytes = (3 * n) / 2; break;
    case 7: bytes = n; break;
    case 9: bytes = n / 4; break;
    case 21: bytes = 4 * n; break;
    default: bytes = 0; break;
  }
  // A count beyond 32 bits is held at the nearest end, never wrapped into a
  // small size that a buffer check would accept.
  if (bytes > INT32_MAX) return INT32_MAX;
  if (bytes < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(bytes);
}

char* AppendPath(char* directory, const char* file_name, int32_t size) {
  if (file_name[0] == '\0') return directory;
  if (directory[0] == '\0') return StrCopy(directory, file_name, size);
  const char last = directory[std::strlen(directory) - 1];
  if (last != '/' && last != '\\') StrCat(directory, "\\", size);
  return StrCat(directory, file_name, size);
}

bool GetFileInfo(const char* path, int32_t* size, DateTime* created, uint32_t* mode) {
  if (path == nullptr) program_bug(__FILE__, __LINE__);
  FileStatus status;
  ZeroMem(&status, sizeof status, __FILE__, __LINE__);
  if (!ReadFileStatus(path, &status)) return false;
  // A file beyond 2 GiB reports the largest 32-bit size rather than a
  // wrapped, possibly negative one.
  if (size != nullptr) *size = status.size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(status.size);
  if (created != nullptr) {
    // A creation time beyond the 32-bit seconds of SetTime stays cleared.
    DateTime when(false);
    if (status.creation_time >= INT32_MIN && status.creation_time <= INT32_MAX)
      when.SetTime(static_cast<int32_t>(status.creation_time));
    *created = when;
  }
  if (mode != nullptr) *mode = status.mode;
  return true;
}

int32_t FileSize(const char* path) {
  int32_t size = 0;
  return GetFileInfo(path, &size, nullptr, nullptr) ? size : -1;
}
