/*
 * Ties a directory and the process-wide working directory to object lifetimes; failed setup or a
 * failed return aborts, while removal errors are ignored.
 */
#include "support/TempDir.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                        "/parvenix-test-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Without owner access, which a test may have dropped, remove_all could fail.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

ScopedChdir::ScopedChdir(const std::string& dir) {
  char current[PATH_MAX];
  if (getcwd(current, sizeof current) == nullptr || chdir(dir.c_str()) != 0) std::abort();
  previous_ = current;
}

ScopedChdir::~ScopedChdir() {
  if (chdir(previous_.c_str()) != 0) std::abort();
}
