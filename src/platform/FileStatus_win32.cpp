#include "platform/FileStatus.h"

#include <sys/stat.h>
#include <sys/types.h>

// The C runtime's status record: on Windows its st_ctime is the creation time.
bool ReadFileStatus(const char* path, FileStatus* status) {
  struct _stat64 plain {};
  if (_stat64(path, &plain) != 0) return false;
  status->size = static_cast<int64_t>(plain.st_size);
  status->creation_time = static_cast<int64_t>(plain.st_ctime);
  status->mode = static_cast<uint16_t>(plain.st_mode);
  return true;
}
