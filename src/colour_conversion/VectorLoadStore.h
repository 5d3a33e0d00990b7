// The 16- and 8-byte loads and stores of the conversion kernels, for the
// kernel files only: each compiles them for its own instruction set, and the
// internal linkage keeps every copy to its file.
#ifndef PARVENIX_COLOUR_CONVERSION_VECTOR_LOAD_STORE_H
#define PARVENIX_COLOUR_CONVERSION_VECTOR_LOAD_STORE_H

#include <emmintrin.h>

#include <cstdint>

namespace {

// The aligned forms need 16-byte aligned addresses.
template <bool kAligned = false>
inline __m128i Load16(const uint8_t* p) {
  const __m128i* v = reinterpret_cast<const __m128i*>(p);
  return kAligned ? _mm_load_si128(v) : _mm_loadu_si128(v);
}

template <bool kAligned = false>
inline void Store16(uint8_t* p, __m128i v) {
  __m128i* d = reinterpret_cast<__m128i*>(p);
  if (kAligned) {
    _mm_store_si128(d, v);
  } else {
    _mm_storeu_si128(d, v);
  }
}

// Streaming stores bypass the caches; they need 16-byte aligned addresses.
template <bool kStream>
inline void StreamOrStore16(uint8_t* p, __m128i v) {
  __m128i* d = reinterpret_cast<__m128i*>(p);
  if (kStream) {
    _mm_stream_si128(d, v);
  } else {
    _mm_storeu_si128(d, v);
  }
}

// The low 8 bytes of v.
inline void Store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

#endif
