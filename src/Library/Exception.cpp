#include "Library/Exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Library/DateTime.h"
#include "platform/AppendFile.h"

namespace {

constexpr int kLineBuffer = 1024;
constexpr int kStampBuffer = 200;
constexpr int kProgramBugBuffer = 300;
constexpr int kRuntimeErrorBuffer = 500;
constexpr int kLogExceptionBuffer = 1024;

// The log is a text file with CR LF line ends on every platform: each LF of
// the formatted line is stored as CR LF, as a text-mode stream would store it.
size_t ToDiskForm(const char* line, char* disk) {
  size_t length = 0;
  for (const char* c = line; *c != '\0'; ++c) {
    if (*c == '\n') disk[length++] = '\r';
    disk[length++] = *c;
  }
  return length;
}

[[noreturn]] void EndProcess() { std::exit(1); }

}  // namespace

bool AppendLine(const char* path, const char* text, bool stamp, bool newline) {
  const DateTime now(true);
  char line[kLineBuffer];
  if (stamp) {
    char when[kStampBuffer];
    now.Format(when, kStampBuffer, 1);
    if (newline)
      std::snprintf(line, sizeof line, "<%s> %s\n", when, text);
    else
      std::snprintf(line, sizeof line, "<%s> %s", when, text);
  } else {
    if (newline)
      std::snprintf(line, sizeof line, "%s\n", text);
    else
      std::snprintf(line, sizeof line, "%s", text);
  }

  // The whole line goes out in a single write, never in pieces that another
  // writer's line could come between, and never into a log that a trim is
  // about to replace.
  char disk[2 * kLineBuffer];
  const size_t length = ToDiskForm(line, disk);
  return AppendToFile(path, disk, length);
}

void program_bug(const char* file, int32_t line) {
  char text[kProgramBugBuffer];
  std::snprintf(text, sizeof text, "program_bug: File: %s, Line: %i", file, static_cast<int>(line));
  AppendLine(kExceptionLogName, text, true, true);
  EndProcess();
}

void runtime_error(const char* file, int32_t line, const char* message, bool fatal) {
  char text[kRuntimeErrorBuffer];
  if (message[0] == '\0')
    std::snprintf(text, sizeof text, "runtime_error: File: %s, Line: %i", file, static_cast<int>(line));
  else
    std::snprintf(text, sizeof text, "runtime_error: File: %s, Line: %i, Msg: \"%s\"", file,
                  static_cast<int>(line), message);
  AppendLine(kExceptionLogName, text, true, true);
  if (fatal) EndProcess();
}

void LogException(const char* format, ...) {
  char text[kLogExceptionBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  AppendLine(kExceptionLogName, text, false, true);
}
