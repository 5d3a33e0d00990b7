// Vector pieces both packed YUY2 to RGB kernels use, in SSE2 intrinsics (and
// SSSE3 ones where the including file is compiled for them). Only the
// per-instruction-set files include it, so everything here has internal
// linkage.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_RGB_VECTOR_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_RGB_VECTOR_H

#include <emmintrin.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include <cstdint>

#include "colour_conversion/VectorLoadStore.h"

namespace {

// A coefficient for the even words (Cb) and one for the odd words (Cr).
inline __m128i CbCrPair(int16_t for_cb, int16_t for_cr) {
  const uint32_t low = static_cast<uint16_t>(for_cb);
  const uint32_t high = static_cast<uint16_t>(for_cr);
  return _mm_set1_epi32(static_cast<int32_t>(high << 16 | low));
}

// 64 * Y - 1024, the luma input of both forms: (Y - 16) * 128 times a
// coefficient c has the same 32-bit product as this times 2c, so the same
// high half.
inline __m128i LumaInputs(__m128i yuy2) {
#if defined(__SSSE3__)
  const __m128i y64 = _mm_maddubs_epi16(yuy2, _mm_set1_epi16(64));
#else
  const __m128i y64 = _mm_slli_epi16(_mm_and_si128(yuy2, _mm_set1_epi16(0x00FF)), 6);
#endif
  return _mm_sub_epi16(y64, _mm_set1_epi16(1024));
}

// (C - 128) * 128 for the Cb, Cr words in place.
inline __m128i ChromaInputs(__m128i yuy2) {
  const __m128i top_bits = _mm_set1_epi16(static_cast<int16_t>(0x8000));
#if defined(__SSSE3__)
  // Every byte's top bit flipped is the sample less 128 as a signed byte;
  // pmaddubsw takes 0 times the luma byte and 128 times the chroma byte.
  return _mm_maddubs_epi16(top_bits, _mm_xor_si128(yuy2, _mm_set1_epi8(static_cast<char>(0x80))));
#else
  // The high byte alone, its top bit flipped, is (C - 128) * 256 as a signed word.
  const __m128i high = _mm_and_si128(yuy2, _mm_set1_epi16(static_cast<int16_t>(0xFF00)));
  return _mm_srai_epi16(_mm_xor_si128(high, top_bits), 1);
#endif
}

// Each pair's two words summed into both of them.
inline __m128i SumWithinPairs(__m128i v) {
#if defined(__SSSE3__)
  const __m128i swap = _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  const __m128i swapped = _mm_shuffle_epi8(v, swap);
#else
  const __m128i swapped =
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
#endif
  return _mm_adds_epi16(v, swapped);
}

}  // namespace

#endif
