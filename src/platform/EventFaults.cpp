#include "platform/EventFaults.h"

#include <atomic>

namespace {

std::atomic<unsigned> pending_faults{0};

unsigned FaultBit(EventCall call) { return 1u << static_cast<unsigned>(call); }

}  // namespace

bool TakeFault(EventCall call) {
  if (pending_faults.load(std::memory_order_relaxed) == 0) return false;
  const unsigned bit = FaultBit(call);
  return (pending_faults.fetch_and(~bit) & bit) != 0;
}

void FailNextEventCall(EventCall call) { pending_faults.fetch_or(FaultBit(call)); }
