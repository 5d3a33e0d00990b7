// Built into a test copy of the module only: lets a host that loads it watch
// the load-time steps (the objects built and destroyed, the semaphores of the
// codec service, the conversion level, the fast copy's kernels and the module
// entry) and make the unload fail.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include "Library/FastMemCopy.h"
#include "Library/StaticObject.h"
#include "codec_service/LoadTimeSemaphores.h"
#include "platform/Event.h"

// The linker sends the library's own calls of these two here (startup.cmake),
// so that the host sees when they run; the __real_ ones are the library's.
extern "C" int32_t __real__Z16InitColorConvertv();
extern "C" int __real__Z7DllMainPvjS_(void* instance, uint32_t reason, void* reserved);

namespace {

StaticObjectObserver host_observer = nullptr;

void Report(char sign, const char* label) {
  if (host_observer != nullptr) host_observer(sign, label);
}

// Stands in every slot of the copy's table until the kernels are chosen,
// which writes every slot.
void* UnchosenKernel(void* destination, const void* source, size_t count) {
  return std::memcpy(destination, source, count);
}

bool Named(const GSemaphore& semaphore, const char* name) {
  return std::strcmp(semaphore.name(), name) == 0;
}

// Steps that leave no call to watch, only their result: each is reported at
// the first look that finds it done. Their storage is zero until they run.
struct Step {
  const char* label;
  bool (*done)();
  bool reported;
};
Step quiet_steps[] = {
    {"xvid_s", [] { return Named(xvid_s, "xvid_s"); }, false},
    {"vcm_s", [] { return Named(vcm_s, "vcm_s"); }, false},
    {"h264_decoder_class_s", [] { return Named(h264_decoder_class_s, "h264_decoder_class_s"); },
     false},
    {"fast copy", [] { return FastMemCopyTable[0] != UnchosenKernel; }, false},
};

// Looks at every step before each event that the host is told of.
void ReportQuietSteps() {
  for (Step& step : quiet_steps) {
    if (step.reported || !step.done()) continue;
    step.reported = true;
    Report('+', step.label);
  }
}

void ObserveStaticObject(char sign, const char* label) {
  ReportQuietSteps();
  Report(sign, label);
}

// Ahead of every load-time step of the library (lower numbers run first).
__attribute__((constructor(101))) void WatchLoadTimeSteps() {
  void* observer = dlsym(RTLD_DEFAULT, "parvenix_test_observe");
  if (observer == nullptr) return;
  host_observer = reinterpret_cast<StaticObjectObserver>(observer);
  StaticObjectWatcher = ObserveStaticObject;
  for (MemCopyKernel& slot : FastMemCopyTable) slot = UnchosenKernel;
}

}  // namespace

extern "C" int32_t __wrap__Z16InitColorConvertv() {
  ReportQuietSteps();
  const int32_t status = __real__Z16InitColorConvertv();
  Report('+', "colour level");
  return status;
}

extern "C" int __wrap__Z7DllMainPvjS_(void* instance, uint32_t reason, void* reserved) {
  ReportQuietSteps();
  Report(reason == 0 ? '-' : '+', "DllMain");
  return __real__Z7DllMainPvjS_(instance, reason, reserved);
}

// The next event to be closed fails, so that the semaphore destroyed next
// ends the process through a fatal runtime_error.
extern "C" __attribute__((visibility("default"))) void parvenix_test_fail_next_close() {
  FailNextEventCall(EventCall::kClose);
}
