// The kernel of every variant of planar 4:2:2 to YUY2, in SSE2: each row on
// the aligned path (16-byte loads and stores) or on the general path (8-byte
// halves, which need no alignment).
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "colour_conversion/YCbCr422ToYUY2.h"
#include "colour_conversion/YCbCr422ToYUY2Scalar.h"

namespace {

inline __m128i LoadLow64(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline __m128i LoadLow32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return _mm_cvtsi32_si128(v);
}

// 16 output bytes at d: aligned in one store, otherwise in two halves.
template <bool kAligned>
inline void Store16(uint8_t* d, __m128i v) {
  if (kAligned) {
    _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi64(v, v));
  }
}

// Luma pixels x to x + 15: each (byte 1, byte 3) chroma pair is formed once,
// and interleaving it with the luma bytes puts every luma byte before its
// chroma byte in one 16-bit element.
template <bool kAligned>
inline void Block16(const uint8_t* luma, const uint8_t* byte1, const uint8_t* byte3, uint8_t* d,
                    int32_t x) {
  const __m128i chroma = _mm_unpacklo_epi8(LoadLow64(byte1 + x / 2), LoadLow64(byte3 + x / 2));
  __m128i luma_lo;
  __m128i luma_hi;
  if (kAligned) {
    luma_lo = _mm_load_si128(reinterpret_cast<const __m128i*>(luma + x));
    luma_hi = luma_lo;
  } else {
    luma_lo = LoadLow64(luma + x);
    luma_hi = _mm_unpacklo_epi64(luma_lo, LoadLow64(luma + x + 8));
  }
  Store16<kAligned>(d + 2 * x, _mm_unpacklo_epi8(luma_lo, chroma));
  Store16<kAligned>(d + 2 * x + 16, _mm_unpackhi_epi8(luma_hi, chroma));
}

// Two aligned 16-pixel blocks, pixels x to x + 31, with the chroma of both
// read at once: fewer loads for the same bytes.
inline void AlignedBlock16Pair(const uint8_t* luma, const uint8_t* byte1, const uint8_t* byte3,
                               uint8_t* d, int32_t x) {
  const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(byte1 + x / 2));
  const __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(byte3 + x / 2));
  const __m128i chroma_lo = _mm_unpacklo_epi8(b1, b3);
  const __m128i chroma_hi = _mm_unpackhi_epi8(b1, b3);
  const __m128i y0 = _mm_load_si128(reinterpret_cast<const __m128i*>(luma + x));
  const __m128i y1 = _mm_load_si128(reinterpret_cast<const __m128i*>(luma + x + 16));
  Store16<true>(d + 2 * x, _mm_unpacklo_epi8(y0, chroma_lo));
  Store16<true>(d + 2 * x + 16, _mm_unpackhi_epi8(y0, chroma_lo));
  Store16<true>(d + 2 * x + 32, _mm_unpacklo_epi8(y1, chroma_hi));
  Store16<true>(d + 2 * x + 48, _mm_unpackhi_epi8(y1, chroma_hi));
}

// Luma pixels x to x + 7.
template <bool kAligned>
inline void Block8(const uint8_t* luma, const uint8_t* byte1, const uint8_t* byte3, uint8_t* d,
                   int32_t x) {
  const __m128i chroma = _mm_unpacklo_epi8(LoadLow32(byte1 + x / 2), LoadLow32(byte3 + x / 2));
  Store16<kAligned>(d + 2 * x, _mm_unpacklo_epi8(LoadLow64(luma + x), chroma));
}

template <bool kAligned>
void ConvertRow(const uint8_t* luma, const uint8_t* byte1, const uint8_t* byte3, uint8_t* d,
                int32_t width) {
  int32_t x = 0;
  if (kAligned) {
    for (; x + 32 <= width; x += 32) AlignedBlock16Pair(luma, byte1, byte3, d, x);
  }
  for (; x + 16 <= width; x += 16) Block16<kAligned>(luma, byte1, byte3, d, x);
  if (x + 8 <= width) {
    Block8<kAligned>(luma, byte1, byte3, d, x);
    x += 8;
  }
  ConvertYCbCr422ToYUY2Pairs(luma, byte1, byte3, d, x / 2, width / 2);
}

}  // namespace

void YCbCr422ToYUY2_SSE2(const uint8_t* const planes[3], const int32_t steps[3],
                         uint8_t* destination, int32_t destination_step, int32_t width,
                         int32_t height) {
  // Offsets in pointer width: y times a step can pass the 32-bit range.
  for (ptrdiff_t y = 0; y < height; ++y) {
    const uint8_t* luma = planes[0] + y * steps[0];
    const uint8_t* byte1 = planes[1] + y * steps[1];
    const uint8_t* byte3 = planes[2] + y * steps[2];
    uint8_t* d = destination + y * destination_step;
    if (RowTakesAlignedPath(luma, d)) {
      ConvertRow<true>(luma, byte1, byte3, d, width);
    } else {
      ConvertRow<false>(luma, byte1, byte3, d, width);
    }
  }
}
