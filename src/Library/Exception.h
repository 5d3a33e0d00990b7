// The two error exits and the one writer of log lines.
#ifndef PARVENIX_LIBRARY_EXCEPTION_H
#define PARVENIX_LIBRARY_EXCEPTION_H

#include <cstdint>

// The log of the error exits, opened by its bare name in the current
// directory of the moment of each write.
constexpr const char* kExceptionLogName = "ExceptionLog.txt";

// Appends one line to the text file at `path`, in one of four forms chosen by
// `stamp` (a leading "<date time> ") and `newline`. The line is cut to 1,023
// characters, its newline included, and every newline is stored as CR LF.
// True when written and closed.
bool AppendLine(const char* path, const char* text, bool stamp, bool newline);

// A broken internal rule: logs "program_bug: File: %s, Line: %i" and ends the
// process with exit code 1.
[[noreturn]] void program_bug(const char* file, int32_t line);

// A failed system call or input that cannot be handled: logs the location (and
// the message when it is not empty); ends the process with code 1 when fatal.
void runtime_error(const char* file, int32_t line, const char* message, bool fatal);

// One untimed line, written just before an error exit to explain it.
void LogException(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
