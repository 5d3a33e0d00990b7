// Appending to a log file that a trim may replace at any moment.
//
// The error exits append to "ExceptionLog.txt" without any lock of the
// library, while a log object may be trimming that same file: reading it,
// writing its newest lines to a temporary file and putting that file in its
// place. A hold on the log keeps the two apart: an append waits while a trim
// holds the file, and an append that waited for a trim that replaced the file
// goes to the new file, so no line lands in a file that is about to go.
#ifndef PARVENIX_PLATFORM_APPEND_FILE_H
#define PARVENIX_PLATFORM_APPEND_FILE_H

#include <cstddef>
#include <cstdint>

// Appends `length` bytes to the file at `path` in one write, creating the file
// when it is missing; lines that several threads or processes append at once
// never overwrite or split each other. Bytes that cannot all be written (a
// full disk) are taken out again, so that the next append starts where this
// one did. True when every byte was written and the file closed.
bool AppendToFile(const char* path, const char* bytes, size_t length);

// A trim's hold on one file; appends to that file wait until it is released.
// The handle is the system's, kept in a plain record so that holding a file
// allocates nothing.
struct FileHold {
  intptr_t handle;
};

// Holds the existing file at `path`, after the appends under way have
// finished; when another trim replaced the file meanwhile, the one that now
// has the name. False when the file cannot be opened; where the system cannot
// hold files, true with a hold that keeps nothing off.
bool HoldFile(const char* path, FileHold* hold);

// Ends the hold; waiting appends go on, to the file now at that path.
void ReleaseFile(FileHold* hold);

// Gives the file `from` the name `to`, replacing the file of that name, in
// one step where the system can, so that an append never finds neither file.
// False when it cannot be done; then both files stay as they were.
bool RenameReplacing(const char* from, const char* to);

#endif
