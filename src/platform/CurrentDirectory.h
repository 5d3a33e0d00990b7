// The process's current directory, read once by each log object to fix the
// place of its file.
#ifndef PARVENIX_PLATFORM_CURRENT_DIRECTORY_H
#define PARVENIX_PLATFORM_CURRENT_DIRECTORY_H

#include <cstdint>

// Copies the current directory into `buffer` of `size` bytes, terminated.
// Where the system separates paths with a slash the text ends in one, so that
// AppendPath joins a file name without adding the backslash it adds to a
// Windows directory. False, with `buffer` empty (when `size` is at least 1),
// when the directory cannot be read or does not fit with its terminator.
bool ReadCurrentDirectory(char* buffer, int32_t size);

#endif
