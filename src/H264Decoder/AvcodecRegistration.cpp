#include "H264Decoder/AvcodecRegistration.h"

#include <atomic>

#include "Library/OnceFlag.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

OnceFlag registration;
std::atomic<int> registration_count{0};

void Register() {
  // From libavcodec 58.10 on, every codec is known without registration, and
  // the call is gone from major version 59.
#if LIBAVCODEC_VERSION_INT < AV_VERSION_INT(58, 10, 100)
  avcodec_register_all();
#endif
  registration_count.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

bool AvcodecRegistered() { return registration.Done(); }

void RegisterAvcodecOnce() { registration.Run(Register); }

int AvcodecRegistrationCount() { return registration_count.load(std::memory_order_relaxed); }
