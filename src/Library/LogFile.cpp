#include "Library/LogFile.h"

#include <cstdarg>
#include <cstdio>

#include "Library/Exception.h"
#include "Library/SemaphoreLock.h"
#include "Library/Tools.h"
#include "platform/AppendFile.h"
#include "platform/CurrentDirectory.h"

namespace {

constexpr int32_t kFormatBuffer = 2048;
constexpr int32_t kLineBuffer = 4096;
constexpr char kTempSuffix[] = ".temp";
// Room for the whole suffix behind the longest path, so that the temporary
// file never falls on the log's own name.
constexpr int32_t kTempPathSize = LogFile::kPathSize + static_cast<int32_t>(sizeof kTempSuffix);

// Reads one line as a text-mode stream would hand it over: at most 4,095
// characters, a CR LF at its end given as a single newline. False at the end
// of the file or on a read error.
bool ReadTextLine(std::FILE* file, char* line) {
  if (std::fgets(line, kLineBuffer, file) == nullptr) return false;
  const uint32_t length = StrLen(line, __FILE__, __LINE__);
  if (length == 0 || line[length - 1] != '\r') {
    if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
      line[length - 2] = '\n';
      line[length - 1] = '\0';
    }
    return true;
  }
  // A CR at the end of a piece: its LF, when it follows, belongs to it.
  const int next = std::fgetc(file);
  if (next == '\n')
    line[length - 1] = '\n';
  else if (next != EOF)
    std::ungetc(next, file);
  return true;
}

// Writes `line` as a text-mode stream would store it: each newline as CR LF.
bool WriteTextLine(std::FILE* file, const char* line) {
  for (const char* c = line; *c != '\0'; ++c) {
    if (*c == '\n' && std::fputc('\r', file) == EOF) return false;
    if (std::fputc(*c, file) == EOF) return false;
  }
  return true;
}

}  // namespace

LogFile::LogFile(const char* file_name) : lock_("LogFile", true), write_count_(0) {
  // Joined with room for one character more than a path may hold, so that a
  // join that had to be cut shows as too long: a cut path would name another
  // file, or the directory itself. One that does not fit whole is the bare
  // name, looked up in the current directory of each write.
  char joined[kPathSize + 1];
  if (!ReadCurrentDirectory(joined, kPathSize)) ZeroStr(joined, __FILE__, __LINE__);
  AppendPath(joined, file_name, kPathSize + 1);
  StrCopy(path_, StrLen(joined, __FILE__, __LINE__) < kPathSize ? joined : file_name, kPathSize);
}

LogFile::~LogFile() {}

bool LogFile::Printf(const char* format, ...) {
  char text[kFormatBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return Write(true, text);
}

bool LogFile::Write(bool stamp, const char* text) {
  SemaphoreLock lock(&lock_, __FILE__, __LINE__);
  const uint32_t count = write_count_++;
  if (count % kWritesPerTrim == 0) (void)Trim(kTrimLimit, kKeptSize);
  return AppendLine(path_, text, stamp, true);
}

bool LogFile::Trim(int32_t trim_limit, int32_t kept_size) {
  const int32_t size = FileSize(path_);
  if (size < 1) return false;
  if (size <= trim_limit) return true;
  // Appends by the error exits, which take no lock of ours, wait while the
  // log is held and then go to whichever file has its name: none lands in the
  // old file between our reading and our renaming.
  FileHold hold{};
  if (!HoldFile(path_, &hold)) return false;
  // Measured again under the hold, with every append so far in it.
  int32_t remaining = FileSize(path_);
  std::FILE* log = std::fopen(path_, "rb");
  if (log == nullptr || remaining < 1) {
    if (log != nullptr) std::fclose(log);
    ReleaseFile(&hold);
    return false;
  }
  char temp_path[kTempPathSize];
  StrCopy(temp_path, path_, kTempPathSize);
  StrCat(temp_path, kTempSuffix, kTempPathSize);
  std::FILE* temp = std::fopen(temp_path, "wb");
  if (temp == nullptr) {
    std::fclose(log);
    ReleaseFile(&hold);
    return false;
  }

  char line[kLineBuffer];
  bool written = true;
  while (written && ReadTextLine(log, line)) {
    // The 1 is the CR that the read took away: for lines ending in CR LF the
    // count is then the bytes behind this line.
    remaining -= static_cast<int32_t>(StrLen(line, __FILE__, __LINE__)) + 1;
    if (remaining < kept_size) written = WriteTextLine(temp, line);
  }
  // A read error or a temporary file that is not whole on disk must not
  // replace the log.
  const bool read = std::ferror(log) == 0;
  std::fclose(log);
  const bool closed = std::fclose(temp) == 0;
  if (written && read && closed) (void)RenameReplacing(temp_path, path_);
  ReleaseFile(&hold);
  return written && read && closed;
}
