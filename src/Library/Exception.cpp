// Provisional: replaced by the full error exits.
#include "Library/Exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

bool AppendLine(const char* path, const char* text, bool stamp, bool newline) {
  FILE* file = std::fopen(path, "ab");
  if (file == nullptr) return false;
  if (stamp) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64];
    std::strftime(when, sizeof when, "%Y/%m/%d %H:%M:%S", &local);
    std::fprintf(file, "<%s> ", when);
  }
  std::fprintf(file, newline ? "%s\r\n" : "%s", text);
  return std::fclose(file) == 0;
}

void program_bug(const char* file, int32_t line) {
  char text[300];
  std::snprintf(text, sizeof text, "program_bug: File: %s, Line: %i", file, static_cast<int>(line));
  AppendLine("ExceptionLog.txt", text, true, true);
  std::exit(1);
}

void runtime_error(const char* file, int32_t line, const char* message, bool fatal) {
  char text[500];
  if (message[0] == '\0')
    std::snprintf(text, sizeof text, "runtime_error: File: %s, Line: %i", file, static_cast<int>(line));
  else
    std::snprintf(text, sizeof text, "runtime_error: File: %s, Line: %i, Msg: \"%s\"", file,
                  static_cast<int>(line), message);
  AppendLine("ExceptionLog.txt", text, true, true);
  if (fatal) std::exit(1);
}

void LogException(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  AppendLine("ExceptionLog.txt", text, false, true);
}
