// A text log in a place fixed when it is built: time-stamped lines appended
// under its own lock, and from time to time a trim to its newest lines.
#ifndef PARVENIX_LIBRARY_LOG_FILE_H
#define PARVENIX_LIBRARY_LOG_FILE_H

#include <cstdint>

#include "Library/GSemaphore.h"

class LogFile {
 public:
  static constexpr int32_t kPathSize = 272;
  // A log larger than this is trimmed...
  static constexpr int32_t kTrimLimit = 729088;
  // ...to the shortest run of whole last lines holding at least this much.
  static constexpr int32_t kKeptSize = 524288;
  // The trim looks at the size before the first write and every 100th after.
  static constexpr uint32_t kWritesPerTrim = 100;

  // The path is the current directory of this moment joined with
  // `file_name`; the file alone when the directory cannot be read or the
  // joined path does not fit whole in 271 characters. The file is not touched.
  explicit LogFile(const char* file_name);
  virtual ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Formats into 2,048 bytes (cut to 2,047 characters) and writes the text as
  // one time-stamped line.
  bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Appends `text` as one line (time-stamped when `stamp`), trimming first when
  // the write count says so. True when the line was appended.
  virtual bool Write(bool stamp, const char* text);
  // Cuts a log of more than `trim_limit` bytes to its newest lines holding at
  // least `kept_size` bytes, through a temporary file named like the log with
  // ".temp" appended. True when no trim was needed or it ran to its end; false
  // when the log is missing or empty, or a file cannot be opened, read or
  // written, and then the log stays as it was.
  bool Trim(int32_t trim_limit, int32_t kept_size);

  const char* path() const { return path_; }
  uint32_t write_count() const { return write_count_; }

 private:
  GSemaphore lock_;
  char path_[kPathSize];
  uint32_t write_count_;
};

#endif
