// A host that loads the module with dlopen and unloads it with dlclose:
//   startup_host <module> idle        load and unload without any call
//   startup_host <module> fail-close  the first semaphore destroyed at unload fails
//   startup_host <module> memcopy-null  a checked copy from null ends the process
// Prints every load-time object event that the module reports, one per line
// ("+name" built, "-name" destroyed), when the process ends.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char events[8192];
size_t used = 0;

void PrintEvents() {
  if (used > 0 && write(STDOUT_FILENO, events, used) < 0) _exit(9);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void parvenix_test_observe(char sign,
                                                                             const char* label) {
  const int n = std::snprintf(events + used, sizeof events - used, "%c%s\n", sign, label);
  if (n > 0 && used + static_cast<size_t>(n) < sizeof events) used += static_cast<size_t>(n);
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  // Registered before the module's own entries, so it runs after them.
  std::atexit(PrintEvents);
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 3;
  }
  if (std::strcmp(argv[2], "fail-close") == 0) {
    auto fail = reinterpret_cast<void (*)()>(dlsym(module, "parvenix_test_fail_next_close"));
    if (fail == nullptr) return 4;
    fail();
  } else if (std::strcmp(argv[2], "memcopy-null") == 0) {
    auto copy = reinterpret_cast<void* (*)(void*, const void*, int32_t)>(
        dlsym(module, "PX_MemCopy"));
    if (copy == nullptr) return 4;
    char byte = 0;
    copy(nullptr, &byte, 1);
    return 5;
  } else if (std::strcmp(argv[2], "idle") != 0) {
    return 2;
  }
  return dlclose(module) == 0 ? 0 : 6;
}
