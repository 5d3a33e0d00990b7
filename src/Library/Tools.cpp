// Provisional: replaced by the full checked helpers.
#include "Library/Tools.h"

#include <cstring>

#include "Library/Exception.h"
#include "Library/FastMemCopy.h"

char EmptyString[4] = {0, 0, 0, 0};

char* StrCopy(char* destination, const char* source, int32_t size) {
  if (source == nullptr) program_bug(__FILE__, __LINE__);
  if (destination == nullptr || size < 1) return destination;
  std::strncpy(destination, source, static_cast<size_t>(size) - 1);
  destination[size - 1] = '\0';
  return destination;
}

char* StrCopyN(char* destination, const char* source, int32_t size, int32_t count) {
  if (source == nullptr || count < 0) program_bug(__FILE__, __LINE__);
  return StrCopy(destination, source, size < count + 1 ? size : count + 1);
}

char* StrCat(char* destination, const char* source, int32_t size) {
  if (source == nullptr) program_bug(__FILE__, __LINE__);
  if (destination == nullptr || size < 1) return destination;
  const int32_t length = static_cast<int32_t>(std::strlen(destination));
  if (length < size - 1) StrCopy(destination + length, source, size - length);
  return destination;
}

void* MemCopy(void* destination, const void* source, int32_t count) {
  if (destination == nullptr || source == nullptr) program_bug(__FILE__, __LINE__);
  if (count == 0) return destination;
  if (count < 0) runtime_error(__FILE__, __LINE__, "MemCopy", true);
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
    LogException("ZeroMem: File: %s, Line: %i", file, static_cast<int>(line));
    program_bug(__FILE__, __LINE__);
  }
  return std::memset(area, 0, count);
}

char* ZeroStr(char* text, const char* file, int32_t line) {
  if (text == nullptr) {
    LogException("ZeroStr: File: %s, Line: %i", file, static_cast<int>(line));
    program_bug(__FILE__, __LINE__);
  }
  text[0] = '\0';
  return text;
}

int32_t PixelBytes(int32_t pixels, int32_t format) {
  switch (format) {
    case 0: case 2: case 8: case 22: return 2 * pixels;
    case 1: case 20: return 3 * pixels;
    case 3: case 4: return (3 * pixels) / 2;
    case 7: return pixels;
    case 9: return pixels / 4;
    case 21: return 4 * pixels;
    default: return 0;
  }
}
