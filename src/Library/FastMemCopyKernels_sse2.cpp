// The four SSE2 copy kernels: 128-byte blocks of eight 16-byte loads followed
// by eight 16-byte stores, either to the cache or non-temporal.
#include <emmintrin.h>
#include <xmmintrin.h>

#include "Library/FastMemCopyBytes.h"
#include "Library/FastMemCopyKernels.h"

namespace {

constexpr size_t kBlock = 128;

template <bool kAlignedLoads>
inline __m128i Load(const uint8_t* from) {
  const __m128i* vector = reinterpret_cast<const __m128i*>(from);
  return kAlignedLoads ? _mm_load_si128(vector) : _mm_loadu_si128(vector);
}

// The destination is always 16-byte aligned here.
template <bool kStream>
inline void Store(uint8_t* to, __m128i value) {
  __m128i* vector = reinterpret_cast<__m128i*>(to);
  if (kStream)
    _mm_stream_si128(vector, value);
  else
    _mm_store_si128(vector, value);
}

// kAligned: both pointers are 16-byte aligned, so nothing is aligned first
// and the loads are aligned; otherwise the destination is aligned first.
template <bool kAligned, bool kStream>
inline void* CopyBlocks(void* destination, const void* source, size_t count) {
  uint8_t* to = static_cast<uint8_t*>(destination);
  const uint8_t* from = static_cast<const uint8_t*>(source);
  // Below the threshold no whole block would remain after the alignment bytes.
  constexpr size_t kThreshold = kAligned ? kBlock : kBlock + 16;
  if (count < kThreshold) {
    CopyBytesForward(to, from, count);
    return destination;
  }
  if (!kAligned) {
    const size_t head = BytesToBoundary(to, 16);
    CopyBytesForward(to, from, head);
    to += head;
    from += head;
    count -= head;
  }
  for (; count >= kBlock; count -= kBlock, to += kBlock, from += kBlock) {
    const char* hint = reinterpret_cast<const char*>(from);
    _mm_prefetch(hint, _MM_HINT_NTA);
    _mm_prefetch(hint + 32, _MM_HINT_NTA);
    _mm_prefetch(hint + 64, _MM_HINT_NTA);
    _mm_prefetch(hint + 96, _MM_HINT_NTA);
    // All eight loads before the first store.
    const __m128i x0 = Load<kAligned>(from + 0);
    const __m128i x1 = Load<kAligned>(from + 16);
    const __m128i x2 = Load<kAligned>(from + 32);
    const __m128i x3 = Load<kAligned>(from + 48);
    const __m128i x4 = Load<kAligned>(from + 64);
    const __m128i x5 = Load<kAligned>(from + 80);
    const __m128i x6 = Load<kAligned>(from + 96);
    const __m128i x7 = Load<kAligned>(from + 112);
    Store<kStream>(to + 0, x0);
    Store<kStream>(to + 16, x1);
    Store<kStream>(to + 32, x2);
    Store<kStream>(to + 48, x3);
    Store<kStream>(to + 64, x4);
    Store<kStream>(to + 80, x5);
    Store<kStream>(to + 96, x6);
    Store<kStream>(to + 112, x7);
  }
  // Non-temporal stores are weakly ordered: make them visible before the
  // caller's next store, as an ordinary copy's would be.
  if (kStream) _mm_sfence();
  CopyBytesForward(to, from, count);
  return destination;
}

}  // namespace

void* FastMemCopySSE2Unaligned(void* destination, const void* source, size_t count) {
  return CopyBlocks<false, false>(destination, source, count);
}

void* FastMemCopySSE2Aligned(void* destination, const void* source, size_t count) {
  return CopyBlocks<true, false>(destination, source, count);
}

void* FastMemCopySSE2StreamUnaligned(void* destination, const void* source, size_t count) {
  return CopyBlocks<false, true>(destination, source, count);
}

void* FastMemCopySSE2StreamAligned(void* destination, const void* source, size_t count) {
  return CopyBlocks<true, true>(destination, source, count);
}
