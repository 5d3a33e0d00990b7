// Checked string, memory and file helpers used in place of the bare runtime
// calls. Misuse is a broken internal rule and ends the process.
#ifndef PARVENIX_LIBRARY_TOOLS_H
#define PARVENIX_LIBRARY_TOOLS_H

#include <cstdint>

struct DateTime;

// The shared empty text; nothing writes it.
extern char EmptyString[];

// Bounded copy: at most size - 1 characters, the rest of the size bytes
// zeroed, always terminated. A null destination or a size below 1 does
// nothing; a null source is a program bug.
char* StrCopy(char* destination, const char* source, int32_t size);
// As StrCopy, taking at most `count` characters (a negative count is a bug).
char* StrCopyN(char* destination, const char* source, int32_t size, int32_t count);
// Appends `source` within `size`; a full destination stays unchanged.
char* StrCat(char* destination, const char* source, int32_t size);
// Checked copy of non-overlapping areas: null pointers are a program bug, a
// negative count a fatal runtime error, a count of 0 copies nothing.
void* MemCopy(void* destination, const void* source, int32_t count);
// The length of `text`; the caller's location is logged when it is null.
uint32_t StrLen(const char* text, const char* file, int32_t line);
// Zeroes `count` bytes; a null area or a count of 0 is logged with the caller's location.
void* ZeroMem(void* area, uint32_t count, const char* file, int32_t line);
// Empties `text` (writes its first byte only); a null text is logged with the caller's location.
char* ZeroStr(char* text, const char* file, int32_t line);

// Bytes that `pixels` pixels take in pixel format `format` (0 for unknown codes).
int32_t PixelBytes(int32_t pixels, int32_t format);

// Joins `file_name` to the directory held in `directory` (a buffer of `size`
// bytes), with a backslash unless the directory is empty or already ends in a
// slash or a backslash; an empty file name leaves the directory unchanged.
char* AppendPath(char* directory, const char* file_name, int32_t size);

// The status of the file at `path` (a null path is a program bug): its size,
// its creation time and its mode bits, each output optional. False, with the
// outputs untouched, when the status cannot be read.
bool GetFileInfo(const char* path, int32_t* size, DateTime* created, uint32_t* mode);

// The size of the file at `path` in bytes, or -1 when its status cannot be read.
int32_t FileSize(const char* path);

#endif
