#include "H264Decoder/AvcodecRegistration.h"

#include <atomic>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

std::once_flag registration_once;
std::atomic<bool> registered{false};
std::atomic<int> registration_count{0};

void Register() {
  // From libavcodec 58.10 on, every codec is known without registration, and
  // the call is gone from major version 59.
#if LIBAVCODEC_VERSION_INT < AV_VERSION_INT(58, 10, 100)
  avcodec_register_all();
#endif
  registration_count.fetch_add(1, std::memory_order_relaxed);
  registered.store(true, std::memory_order_release);
}

}  // namespace

bool AvcodecRegistered() { return registered.load(std::memory_order_acquire); }

void RegisterAvcodecOnce() { std::call_once(registration_once, Register); }

int AvcodecRegistrationCount() { return registration_count.load(std::memory_order_relaxed); }
