#include "platform/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

bool ReadFileStatus(const char* path, FileStatus* status) {
#if defined(STATX_BTIME)
  // The birth time is the creation time; file systems that do not keep one
  // leave it out of the mask, and the last status change stands in for it.
  struct statx extended {};
  if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &extended) == 0) {
    status->size = static_cast<int64_t>(extended.stx_size);
    status->creation_time = (extended.stx_mask & STATX_BTIME) != 0
                                ? static_cast<int64_t>(extended.stx_btime.tv_sec)
                                : static_cast<int64_t>(extended.stx_ctime.tv_sec);
    status->mode = static_cast<uint16_t>(extended.stx_mode);
    return true;
  }
  if (errno != ENOSYS) return false;
#endif
  struct stat plain {};
  if (stat(path, &plain) != 0) return false;
  status->size = static_cast<int64_t>(plain.st_size);
  status->creation_time = static_cast<int64_t>(plain.st_ctime);
  status->mode = static_cast<uint16_t>(plain.st_mode);
  return true;
}
