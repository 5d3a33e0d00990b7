#include "H264Decoder/AvcodecRegistration.h"

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

std::atomic<bool> registered{false};
std::atomic<int> registration_count{0};

bool Register() {
  // From libavcodec 58.10 on, every codec is known without registration, and
  // the call is gone from major version 59.
#if LIBAVCODEC_VERSION_INT < AV_VERSION_INT(58, 10, 100)
  avcodec_register_all();
#endif
  registration_count.fetch_add(1, std::memory_order_relaxed);
  registered.store(true, std::memory_order_release);
  return true;
}

}  // namespace

bool AvcodecRegistered() { return registered.load(std::memory_order_acquire); }

void RegisterAvcodecOnce() {
  // The first caller runs the registration; one racing it waits until it is
  // done (a function-local static is initialised exactly once).
  static const bool done = Register();
  (void)done;
}

int AvcodecRegistrationCount() { return registration_count.load(std::memory_order_relaxed); }
