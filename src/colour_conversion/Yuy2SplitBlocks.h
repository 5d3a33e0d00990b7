// The vector blocks that split packed YUY2 rows into planes, for the kernel
// files of rows C and E only: each includes this and compiles it for its own
// instruction set, and the internal linkage keeps every copy to its file.
//
// No shuffles: masking each 16-bit element with 255 keeps its even byte,
// shifting it right by 8 its odd byte, and packing two such vectors with
// unsigned saturation changes no value below 256. The even bytes of a row are
// its luma; its odd bytes, split once more, are byte 1 and byte 3 of each group.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_SPLIT_BLOCKS_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_SPLIT_BLOCKS_H

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "colour_conversion/VectorLoadStore.h"
#include "colour_conversion/YUY2ToYCbCr420Scalar.h"
#include "colour_conversion/YUY2ToYCbCr422Scalar.h"

namespace {

inline void Store4(uint8_t* p, __m128i v) {
  const int32_t low = _mm_cvtsi128_si32(v);
  std::memcpy(p, &low, sizeof low);
}

inline __m128i EvenBytes(__m128i a, __m128i b) {
  const __m128i low_byte = _mm_set1_epi16(0x00FF);
  return _mm_packus_epi16(_mm_and_si128(a, low_byte), _mm_and_si128(b, low_byte));
}

inline __m128i OddBytes(__m128i a, __m128i b) {
  return _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
}

// The planes' rows one pass writes.
struct SplitRow {
  uint8_t* luma;
  uint8_t* byte1;
  uint8_t* byte3;
};

// Pixels x to x + 31 of a row: 64 source bytes give 32 luma bytes and 16
// bytes of each chroma plane. kAligned loads the source and stores the luma
// as aligned vectors; the chroma stores never need alignment.
template <bool kAligned>
inline void SplitBlock32(const uint8_t* source, const SplitRow& out, int32_t x) {
  const uint8_t* s = source + 2 * x;
  const __m128i s0 = Load16<kAligned>(s);
  const __m128i s1 = Load16<kAligned>(s + 16);
  const __m128i s2 = Load16<kAligned>(s + 32);
  const __m128i s3 = Load16<kAligned>(s + 48);
  Store16<kAligned>(out.luma + x, EvenBytes(s0, s1));
  Store16<kAligned>(out.luma + x + 16, EvenBytes(s2, s3));
  const __m128i chroma0 = OddBytes(s0, s1);
  const __m128i chroma1 = OddBytes(s2, s3);
  Store16<false>(out.byte1 + x / 2, EvenBytes(chroma0, chroma1));
  Store16<false>(out.byte3 + x / 2, OddBytes(chroma0, chroma1));
}

// Pixels x to x + 15: 32 source bytes, 16 luma bytes, 8 of each chroma plane.
template <bool kAligned>
inline void SplitBlock16(const uint8_t* source, const SplitRow& out, int32_t x) {
  const uint8_t* s = source + 2 * x;
  const __m128i s0 = Load16<kAligned>(s);
  const __m128i s1 = Load16<kAligned>(s + 16);
  Store16<kAligned>(out.luma + x, EvenBytes(s0, s1));
  const __m128i chroma = OddBytes(s0, s1);
  Store8(out.byte1 + x / 2, EvenBytes(chroma, chroma));
  Store8(out.byte3 + x / 2, OddBytes(chroma, chroma));
}

// Pixels x to x + 7: 16 source bytes, 8 luma bytes, 4 of each chroma plane.
inline void SplitBlock8(const uint8_t* source, const SplitRow& out, int32_t x) {
  const __m128i s0 = Load16<false>(source + 2 * x);
  Store8(out.luma + x, EvenBytes(s0, s0));
  const __m128i chroma = OddBytes(s0, s0);
  Store4(out.byte1 + x / 2, EvenBytes(chroma, chroma));
  Store4(out.byte3 + x / 2, OddBytes(chroma, chroma));
}

// The luma alone of the same blocks, for rows whose chroma is not kept.
inline void LumaBlock32(const uint8_t* source, uint8_t* luma, int32_t x) {
  const uint8_t* s = source + 2 * x;
  Store16<false>(luma + x, EvenBytes(Load16<false>(s), Load16<false>(s + 16)));
  Store16<false>(luma + x + 16, EvenBytes(Load16<false>(s + 32), Load16<false>(s + 48)));
}

inline void LumaBlock16(const uint8_t* source, uint8_t* luma, int32_t x) {
  const uint8_t* s = source + 2 * x;
  Store16<false>(luma + x, EvenBytes(Load16<false>(s), Load16<false>(s + 16)));
}

inline void LumaBlock8(const uint8_t* source, uint8_t* luma, int32_t x) {
  const __m128i s0 = Load16<false>(source + 2 * x);
  Store8(luma + x, EvenBytes(s0, s0));
}

// Packed YUY2 to planar 4:2:2, width even. kAligned needs the source, plane
// 0, their steps and the width multiples of 16, which the 32- and 16-pixel
// blocks then cover whole.
template <bool kAligned>
void SplitYuy2Picture(const uint8_t* source, int32_t source_step, uint8_t* const planes[3],
                      const int32_t steps[3], int32_t width, int32_t height) {
  // Offsets in pointer width: y times a step can pass the 32-bit range.
  for (ptrdiff_t y = 0; y < height; ++y) {
    const uint8_t* s = source + y * source_step;
    const SplitRow out{planes[0] + y * steps[0], planes[1] + y * steps[1],
                       planes[2] + y * steps[2]};
    int32_t x = 0;
    for (; x + 32 <= width; x += 32) SplitBlock32<kAligned>(s, out, x);
    if (x + 16 <= width) {
      SplitBlock16<kAligned>(s, out, x);
      x += 16;
    }
    if (!kAligned) {
      if (x + 8 <= width) {
        SplitBlock8(s, out, x);
        x += 8;
      }
      SplitYuy2Pairs(s, out.luma, out.byte1, out.byte3, x / 2, width / 2);
    }
  }
}

// Packed YUY2 to planar 4:2:0, width and height even: the upper row of each
// pair split whole, the lower one for its luma only.
inline void SplitYuy2PictureTo420(const uint8_t* source, int32_t source_step,
                                  uint8_t* const planes[3], const int32_t steps[3], int32_t width,
                                  int32_t height) {
  for (ptrdiff_t i = 0; i < height / 2; ++i) {
    const uint8_t* upper = source + 2 * i * source_step;
    const uint8_t* lower = upper + source_step;
    const SplitRow out{planes[0] + 2 * i * steps[0], planes[1] + i * steps[1],
                       planes[2] + i * steps[2]};
    uint8_t* luma_lower = out.luma + steps[0];
    int32_t x = 0;
    for (; x + 32 <= width; x += 32) {
      SplitBlock32<false>(upper, out, x);
      LumaBlock32(lower, luma_lower, x);
    }
    if (x + 16 <= width) {
      SplitBlock16<false>(upper, out, x);
      LumaBlock16(lower, luma_lower, x);
      x += 16;
    }
    if (x + 8 <= width) {
      SplitBlock8(upper, out, x);
      LumaBlock8(lower, luma_lower, x);
      x += 8;
    }
    SplitYuy2RowPairPairs(upper, lower, out.luma, luma_lower, out.byte1, out.byte3, x / 2,
                          width / 2);
  }
}

}  // namespace

#endif
