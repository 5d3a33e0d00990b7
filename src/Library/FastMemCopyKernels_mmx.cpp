// The MMX copy kernel: 64-byte blocks of eight 8-byte loads followed by eight
// 8-byte stores to a destination aligned to 8.
#include <mmintrin.h>

#include <cstring>

#include "Library/FastMemCopyBytes.h"
#include "Library/FastMemCopyKernels.h"

namespace {

constexpr size_t kBlock = 64;
constexpr size_t kThreshold = kBlock + 8;

// Through memcpy, which the compiler turns into one 8-byte move, because the
// source may lie on any byte.
inline __m64 Load(const uint8_t* from) {
  __m64 value;
  std::memcpy(&value, from, sizeof value);
  return value;
}

inline void Store(uint8_t* to, __m64 value) { std::memcpy(to, &value, sizeof value); }

}  // namespace

void* FastMemCopyMMX(void* destination, const void* source, size_t count) {
  uint8_t* to = static_cast<uint8_t*>(destination);
  const uint8_t* from = static_cast<const uint8_t*>(source);
  if (count < kThreshold) {
    CopyBytesForward(to, from, count);
    return destination;
  }
  const size_t head = BytesToBoundary(to, 8);
  CopyBytesForward(to, from, head);
  to += head;
  from += head;
  count -= head;
  for (; count >= kBlock; count -= kBlock, to += kBlock, from += kBlock) {
    __m64 m0 = Load(from + 0);
    __m64 m1 = Load(from + 8);
    __m64 m2 = Load(from + 16);
    __m64 m3 = Load(from + 24);
    __m64 m4 = Load(from + 32);
    __m64 m5 = Load(from + 40);
    __m64 m6 = Load(from + 48);
    __m64 m7 = Load(from + 56);
    // Holds the eight values in the eight MMX registers between the loads and
    // the stores, so that the compiler neither merges the 8-byte moves into
    // wider ones nor starts a store before the last load.
    __asm__("" : "+y"(m0), "+y"(m1), "+y"(m2), "+y"(m3), "+y"(m4), "+y"(m5), "+y"(m6), "+y"(m7));
    Store(to + 0, m0);
    Store(to + 8, m1);
    Store(to + 16, m2);
    Store(to + 24, m3);
    Store(to + 32, m4);
    Store(to + 40, m5);
    Store(to + 48, m6);
    Store(to + 56, m7);
  }
  // The MMX registers alias the x87 stack: free them for floating-point code.
  _mm_empty();
  CopyBytesForward(to, from, count);
  return destination;
}
