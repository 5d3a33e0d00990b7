// Appending one block of bytes to the end of a file, as one write.
#ifndef PARVENIX_PLATFORM_APPEND_FILE_H
#define PARVENIX_PLATFORM_APPEND_FILE_H

#include <cstddef>

// Opens the file at `path` for appending (creating it when missing, shared
// with other openers), writes the `length` bytes at its end in a single write
// and closes it. True when the bytes were written and the file was closed.
bool AppendToFile(const char* path, const char* bytes, size_t length);

#endif
