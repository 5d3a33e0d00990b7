// Checked string, memory and file helpers used in place of the bare runtime calls.
#ifndef PARVENIX_LIBRARY_TOOLS_H
#define PARVENIX_LIBRARY_TOOLS_H

#include <cstdint>

// The shared empty text; nothing writes it.
extern char EmptyString[];

char* StrCopy(char* destination, const char* source, int32_t size);
char* StrCopyN(char* destination, const char* source, int32_t size, int32_t count);
char* StrCat(char* destination, const char* source, int32_t size);
void* MemCopy(void* destination, const void* source, int32_t count);
uint32_t StrLen(const char* text, const char* file, int32_t line);
void* ZeroMem(void* area, uint32_t count, const char* file, int32_t line);
char* ZeroStr(char* text, const char* file, int32_t line);

// Bytes that `pixels` pixels take in pixel format `format` (0 for unknown codes).
int32_t PixelBytes(int32_t pixels, int32_t format);

#endif
