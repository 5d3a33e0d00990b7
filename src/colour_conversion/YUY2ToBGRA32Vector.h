// The body of the YUY2 to BGRA32 row kernels, written once with SSE2
// intrinsics. Only the per-instruction-set files include it, each with its
// own compiler flags, so everything here has internal linkage: no copy built
// for one instruction set can stand in for another's at link time.
//
// Every pixel is computed in the vector form (see YUY2ToBGRA32Scalar.h). No
// sum of 8-bit samples comes near the 16-bit limits, so saturating and plain
// additions agree and may be regrouped.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_BGRA32_VECTOR_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_BGRA32_VECTOR_H

#include <cstdint>

#include "colour_conversion/YUY2ToBGRA32Scalar.h"
#include "colour_conversion/YUY2ToRGBVector.h"

namespace {

// The words of eight pixels: B and R of pixels 0-3 and 4-7 side by side
// (B0 R0 B1 R1 ..), and G of pixels 0-7, all shifted and ready to pack.
struct Bgra32Words {
  __m128i br_low, br_high, g;
};

// v >> 3, taken as the high half of the product with 2^13: the same floor,
// on the multiplier ports that the shuffles leave free.
inline __m128i ShiftDown3(__m128i v) { return _mm_mulhi_epi16(v, _mm_set1_epi16(1 << 13)); }

// Sixteen source bytes: pixels 0-7, pairs 0-3.
inline Bgra32Words ConvertEight(__m128i yuy2) {
  // Y' = mulhigh((Y - 16) * 128, 4767).
  const __m128i luma = _mm_mulhi_epi16(LumaInputs(yuy2), _mm_set1_epi16(2 * 4767));
  const __m128i chroma = ChromaInputs(yuy2);
  // mulhigh(U, 8261) and mulhigh(V, 6537) of each pair, side by side.
  const __m128i br_terms = _mm_mulhi_epi16(chroma, CbCrPair(8261, 6537));
  // mulhigh(U, 1605) + mulhigh(V, 3330) of each pair, in both its words.
  const __m128i g_terms = SumWithinPairs(_mm_mulhi_epi16(chroma, CbCrPair(1605, 3330)));
  Bgra32Words w;
  w.g = ShiftDown3(_mm_subs_epi16(luma, g_terms));
  // Each pixel's Y' twice beside its pair's two terms gives B, R in pixel order.
  w.br_low = ShiftDown3(
      _mm_adds_epi16(_mm_unpacklo_epi16(luma, luma), _mm_unpacklo_epi32(br_terms, br_terms)));
  w.br_high = ShiftDown3(
      _mm_adds_epi16(_mm_unpackhi_epi16(luma, luma), _mm_unpackhi_epi32(br_terms, br_terms)));
  return w;
}

// B R byte pairs beside G A byte pairs give B, G, R, A; packuswb clamps to
// 0..255 on the way.
inline void StoreFour(uint8_t* d, __m128i br_bytes, __m128i ga_bytes) {
  Store16(d, _mm_unpacklo_epi8(br_bytes, ga_bytes));
  Store16(d + 16, _mm_unpackhi_epi8(br_bytes, ga_bytes));
}

// One row: blocks of 16 pixels, then one of 8 when 8 or more remain, in the
// vector form; the last width % 8 pixels in the scalar form. Every load and
// store lies within the row's 2 * width source and 4 * width destination
// bytes, so rows need no slack.
inline void ConvertBgra32Row(const uint8_t* source, uint8_t* destination, int32_t width,
                             uint8_t alpha) {
  const __m128i alphas = _mm_set1_epi8(static_cast<char>(alpha));
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    // The destination lines a kilobyte ahead, asked for in time: a prefetch
    // never faults, so one past the row's end costs nothing.
    __builtin_prefetch(destination + 4 * x + 1024, 1, 3);
    const Bgra32Words a = ConvertEight(Load16(source + 2 * x));
    const Bgra32Words b = ConvertEight(Load16(source + 2 * x + 16));
    const __m128i g = _mm_packus_epi16(a.g, b.g);
    uint8_t* d = destination + 4 * x;
    StoreFour(d, _mm_packus_epi16(a.br_low, a.br_high), _mm_unpacklo_epi8(g, alphas));
    StoreFour(d + 32, _mm_packus_epi16(b.br_low, b.br_high), _mm_unpackhi_epi8(g, alphas));
  }
  if (x + 8 <= width) {
    const Bgra32Words a = ConvertEight(Load16(source + 2 * x));
    StoreFour(destination + 4 * x, _mm_packus_epi16(a.br_low, a.br_high),
              _mm_unpacklo_epi8(_mm_packus_epi16(a.g, a.g), alphas));
    x += 8;
  }
  YUY2ToBGRA32ScalarPart(source, destination, x, width, alpha);
}

}  // namespace

#endif
