// Built into a test copy of the module only: lets a host that loads it watch
// the load-time objects being built and destroyed, and make the unload fail.
#include <dlfcn.h>

#include "Library/StaticObject.h"
#include "platform/Event.h"

namespace {

// Ahead of every load-time object of the library (lower numbers run first).
__attribute__((constructor(101))) void WatchStaticObjects() {
  void* observer = dlsym(RTLD_DEFAULT, "parvenix_test_observe");
  if (observer != nullptr) StaticObjectWatcher = reinterpret_cast<StaticObjectObserver>(observer);
}

}  // namespace

// The next event to be closed fails, so that the semaphore destroyed next
// ends the process through a fatal runtime_error.
extern "C" __attribute__((visibility("default"))) void parvenix_test_fail_next_close() {
  FailNextEventCall(EventCall::kClose);
}
