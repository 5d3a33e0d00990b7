// The body of the YUY2 to BGR24 row kernels, written once with SSE2
// intrinsics (SSSE3 and SSE4.1 ones where the including file is compiled for
// them). Only the per-instruction-set files include it, each with its
// own compiler flags, so everything here has internal linkage: no copy built
// for one instruction set can stand in for another's at link time.
//
// Every complete pair is computed in the 13-bit form (see
// YUY2ToBGR24Scalar.h). Without SSE4.1 it is computed in the output's own
// interleaved order: each group of eight output bytes is one vector of eight
// words, one per byte, in the repeating order B, G, R, so a group starts
// with B, R or G. Word shuffles
// put each pixel's Y' and its pair's term for the byte's colour into every
// word, and one sum and one shift make the bytes; no pixel is ever packed
// from 4 bytes to 3. No sum of 8-bit samples comes near the 16-bit limits,
// so saturating and plain additions agree and may be regrouped.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_BGR24_VECTOR_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_BGR24_VECTOR_H

#include <cstdint>

#include "colour_conversion/YUY2ToBGR24Scalar.h"
#include "colour_conversion/YUY2ToRGBVector.h"

#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

namespace {

// 48 output bytes: those of 16 pixels, or in the first 24 those of 8.
struct Bgr24Block {
  __m128i first, second, third;
};

#if defined(__SSE4_1__)

// With SSE4.1 the pairs' values are summed where they already line up and
// interleaved as bytes, which takes fewer operations than spreading Y' and
// the terms into the output's order word by word. For each pair k, with y0
// and y1 the Y' of its left and right pixel, three word vectors hold
//   first:  y0 + blue term, y1 + red term  (B of pixel 2k, R of pixel 2k + 1)
//   second: y1 + blue term, y0 + red term  (B of pixel 2k + 1, R of pixel 2k)
//   third:  y0 + green sum, y1 + green sum (G of both pixels)
// so that only Y' and the green products need swapping within each pair.
struct PairSums {
  __m128i first, second, third;
};

// Sixteen source bytes (pixels 0-7, pairs 0-3), the sums already rounded
// and shifted: the + 8 rides on Y', so the shift is arithmetic.
inline PairSums ConvertPairSums(__m128i yuy2) {
  const __m128i luma = _mm_add_epi16(
      _mm_mulhi_epi16(LumaInputs(yuy2), _mm_set1_epi16(2 * 9535)), _mm_set1_epi16(8));
  const __m128i chroma = ChromaInputs(yuy2);
  const __m128i br = _mm_mulhi_epi16(chroma, CbCrPair(16523, 13074));
  // The negative coefficients go into the products, as the form has them.
  const __m128i g_parts = _mm_mulhi_epi16(chroma, CbCrPair(-3211, -6660));
  const __m128i swap = _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  const __m128i g = _mm_adds_epi16(g_parts, _mm_shuffle_epi8(g_parts, swap));
  PairSums out;
  out.first = _mm_srai_epi16(_mm_adds_epi16(luma, br), 4);
  out.second = _mm_srai_epi16(_mm_adds_epi16(_mm_shuffle_epi8(luma, swap), br), 4);
  out.third = _mm_srai_epi16(_mm_adds_epi16(luma, g), 4);
  return out;
}

// Output byte offset (0-47 in a block of 16 pixels) of byte i of the packed
// first (kind 0), second (1) and third (2) vectors. Within each kind the 16
// offsets differ modulo 16 (3 is prime to 16), so one byte shuffle puts each
// byte at its place in whichever output vector it belongs to, and two
// blends per output vector pick the kind.
constexpr int PairSumOffset(int kind, int i) {
  if (kind == 0) return i % 2 == 0 ? 3 * i : 3 * i + 2;
  if (kind == 1) return i % 2 == 0 ? 3 * i + 3 : 3 * i - 1;
  return 3 * i + 1;
}

struct InterleaveMasks {
  alignas(16) int8_t place[3][16];
  // [output vector][0]: bytes taken from the second kind, [1]: from the third.
  alignas(16) int8_t pick[3][2][16];
  constexpr InterleaveMasks() : place(), pick() {
    for (int kind = 0; kind < 3; ++kind) {
      for (int i = 0; i < 16; ++i) {
        const int offset = PairSumOffset(kind, i);
        place[kind][offset % 16] = static_cast<int8_t>(i);
        if (kind > 0) pick[offset / 16][kind - 1][offset % 16] = static_cast<int8_t>(-128);
      }
    }
  }
};
constexpr InterleaveMasks kInterleaveMasks;

inline __m128i MaskVector(const int8_t* mask) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
}

// Pixels 0-7 from a and 8-15 from b as 48 output bytes; packuswb clamps to
// 0..255. With b equal to a, the first 24 bytes are those of pixels 0-7.
inline Bgr24Block InterleavePairSums(const PairSums& a, const PairSums& b) {
  const __m128i k0 = _mm_shuffle_epi8(_mm_packus_epi16(a.first, b.first),
                                      MaskVector(kInterleaveMasks.place[0]));
  const __m128i k1 = _mm_shuffle_epi8(_mm_packus_epi16(a.second, b.second),
                                      MaskVector(kInterleaveMasks.place[1]));
  const __m128i k2 = _mm_shuffle_epi8(_mm_packus_epi16(a.third, b.third),
                                      MaskVector(kInterleaveMasks.place[2]));
  Bgr24Block out;
  out.first = _mm_blendv_epi8(_mm_blendv_epi8(k0, k1, MaskVector(kInterleaveMasks.pick[0][0])),
                              k2, MaskVector(kInterleaveMasks.pick[0][1]));
  out.second = _mm_blendv_epi8(_mm_blendv_epi8(k0, k1, MaskVector(kInterleaveMasks.pick[1][0])),
                               k2, MaskVector(kInterleaveMasks.pick[1][1]));
  out.third = _mm_blendv_epi8(_mm_blendv_epi8(k0, k1, MaskVector(kInterleaveMasks.pick[2][0])),
                              k2, MaskVector(kInterleaveMasks.pick[2][1]));
  return out;
}

inline Bgr24Block ConvertSixteen(const uint8_t* source) {
  return InterleavePairSums(ConvertPairSums(Load16(source)), ConvertPairSums(Load16(source + 16)));
}

inline Bgr24Block ConvertEight(const uint8_t* source) {
  const PairSums a = ConvertPairSums(Load16(source));
  return InterleavePairSums(a, a);
}

#else

// The three groups (24 output bytes) of eight pixels, shifted and ready to pack.
struct Bgr24Groups {
  __m128i first, second, third;
};

#if defined(__SSSE3__)

// pshufb masks that spread words into the three groups of eight pixels:
// [group][byte]. Luma: word p of the Y' vector for every byte of pixel p.
// Terms: group g takes its terms from the vector of pairs g and g + 1, each
// pair as B, G, R, G words.
struct GroupMasks {
  alignas(16) int8_t luma[3][16];
  alignas(16) int8_t terms[3][16];
  constexpr GroupMasks() : luma(), terms() {
    for (int group = 0; group < 3; ++group) {
      for (int word = 0; word < 8; ++word) {
        const int byte = 8 * group + word;
        const int pixel = byte / 3;
        const int term = 4 * (pixel / 2 - group) + byte % 3;
        luma[group][2 * word] = static_cast<int8_t>(2 * pixel);
        luma[group][2 * word + 1] = static_cast<int8_t>(2 * pixel + 1);
        terms[group][2 * word] = static_cast<int8_t>(2 * term);
        terms[group][2 * word + 1] = static_cast<int8_t>(2 * term + 1);
      }
    }
  }
};
constexpr GroupMasks kGroupMasks;

// Group g (0, 1 or 2) of the pixels' Y' and of its pairs' terms.
template <int kGroup>
inline __m128i LumaGroup(__m128i luma) {
  return _mm_shuffle_epi8(
      luma, _mm_load_si128(reinterpret_cast<const __m128i*>(kGroupMasks.luma[kGroup])));
}
template <int kGroup>
inline __m128i TermGroup(__m128i terms) {
  return _mm_shuffle_epi8(
      terms, _mm_load_si128(reinterpret_cast<const __m128i*>(kGroupMasks.terms[kGroup])));
}

#else

// Word shuffle: the dwords of v by kDwords, then the words of each half.
template <int kDwords, int kLow, int kHigh>
inline __m128i Words(__m128i v) {
  if constexpr (kDwords != _MM_SHUFFLE(3, 2, 1, 0)) v = _mm_shuffle_epi32(v, kDwords);
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, kLow), kHigh);
}

// B0 G0 R0 B1 G1 R1 B2 G2: pixels 0 0 0 1 1 1 2 2, from pairs 0 and 1;
// R2 B3 G3 R3 B4 G4 R4 B5: pixels 2 3 3 3 4 4 4 5, from pairs 1 and 2;
// G5 R5 B6 G6 R6 B7 G7 R7: pixels 5 5 6 6 6 7 7 7, from pairs 2 and 3.
template <int kGroup>
inline __m128i LumaGroup(__m128i luma) {
  if constexpr (kGroup == 0)
    return Words<_MM_SHUFFLE(1, 0, 0, 0), _MM_SHUFFLE(1, 0, 0, 0), _MM_SHUFFLE(2, 2, 1, 1)>(luma);
  if constexpr (kGroup == 1)
    return Words<_MM_SHUFFLE(2, 2, 1, 1), _MM_SHUFFLE(1, 1, 1, 0), _MM_SHUFFLE(1, 0, 0, 0)>(luma);
  return Words<_MM_SHUFFLE(3, 3, 3, 2), _MM_SHUFFLE(2, 2, 1, 1), _MM_SHUFFLE(1, 1, 1, 0)>(luma);
}
template <int kGroup>
inline __m128i TermGroup(__m128i terms) {
  if constexpr (kGroup == 0)
    return Words<_MM_SHUFFLE(2, 1, 1, 0), _MM_SHUFFLE(0, 2, 1, 0), _MM_SHUFFLE(3, 2, 0, 1)>(terms);
  if constexpr (kGroup == 1)
    return Words<_MM_SHUFFLE(3, 2, 1, 0), _MM_SHUFFLE(2, 1, 0, 2), _MM_SHUFFLE(0, 2, 1, 0)>(terms);
  return Words<_MM_SHUFFLE(3, 2, 2, 1), _MM_SHUFFLE(3, 2, 0, 1), _MM_SHUFFLE(2, 1, 0, 2)>(terms);
}

#endif

// The final rounding and shift of the 13-bit form.
inline __m128i RoundAndShift(__m128i v) {
#if defined(__SSSE3__)
  // pmulhrsw by 2^11 is (v + 8) >> 4 for every 16-bit v.
  return _mm_mulhrs_epi16(v, _mm_set1_epi16(1 << 11));
#else
  // The + 8 already rides on Y'.
  return _mm_srai_epi16(v, 4);
#endif
}

// Sixteen source bytes: pixels 0-7, pairs 0-3, output bytes 0-23.
inline Bgr24Groups ConvertEightGroups(__m128i yuy2) {
  // Y' = mulhigh((Y - 16) * 128, 9535), of pixels 0-7.
  __m128i luma = _mm_mulhi_epi16(LumaInputs(yuy2), _mm_set1_epi16(2 * 9535));
#if !defined(__SSSE3__)
  luma = _mm_add_epi16(luma, _mm_set1_epi16(8));
#endif
  const __m128i chroma = ChromaInputs(yuy2);
  // mulhigh(U, 16523) and mulhigh(V, 13074) of each pair, side by side.
  const __m128i br = _mm_mulhi_epi16(chroma, CbCrPair(16523, 13074));
  // mulhigh(U, -3211) + mulhigh(V, -6660) of each pair: the negative
  // coefficients go into the products, as the form has them.
  const __m128i g_parts = _mm_mulhi_epi16(chroma, CbCrPair(-3211, -6660));
#if defined(__SSSE3__)
  // The sum in the pair's low word; the byte shuffles never read the high one.
  const __m128i g = _mm_madd_epi16(g_parts, _mm_set1_epi16(1));
#else
  // The sum in both words, for the word shuffles.
  const __m128i g = SumWithinPairs(g_parts);
#endif
  // The terms of pairs 0-1 and 2-3 as B, G, R, G of each pair (B, G, R and
  // an unused word with pshufb).
  const __m128i terms01 = _mm_unpacklo_epi16(br, g);
  const __m128i terms23 = _mm_unpackhi_epi16(br, g);
  const __m128i terms12 =
      _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(terms01), _mm_castsi128_pd(terms23), 1));

  Bgr24Groups out;
  out.first = RoundAndShift(_mm_adds_epi16(LumaGroup<0>(luma), TermGroup<0>(terms01)));
  out.second = RoundAndShift(_mm_adds_epi16(LumaGroup<1>(luma), TermGroup<1>(terms12)));
  out.third = RoundAndShift(_mm_adds_epi16(LumaGroup<2>(luma), TermGroup<2>(terms23)));
  return out;
}

// packuswb clamps to 0..255.
inline Bgr24Block ConvertSixteen(const uint8_t* source) {
  const Bgr24Groups a = ConvertEightGroups(Load16(source));
  const Bgr24Groups b = ConvertEightGroups(Load16(source + 16));
  return {_mm_packus_epi16(a.first, a.second), _mm_packus_epi16(a.third, b.first),
          _mm_packus_epi16(b.second, b.third)};
}

inline Bgr24Block ConvertEight(const uint8_t* source) {
  const Bgr24Groups a = ConvertEightGroups(Load16(source));
  const __m128i third = _mm_packus_epi16(a.third, a.third);
  return {_mm_packus_epi16(a.first, a.second), third, third};
}

#endif

// One row: blocks of 16 pixels, then one of 8 when 8 or more remain, in the
// vector code; the last pairs and an odd last pixel in plain code. Every
// load and store lies within the row's 2 * width source and 3 * width
// destination bytes, so rows need no slack.
inline void ConvertBgr24Row(const uint8_t* source, uint8_t* destination, int32_t width) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    // The destination lines ahead, asked for in time: a prefetch never
    // faults, so one past the row's end costs nothing.
    __builtin_prefetch(destination + 3 * x + 768, 1, 3);
    const Bgr24Block out = ConvertSixteen(source + 2 * x);
    uint8_t* d = destination + 3 * x;
    Store16(d, out.first);
    Store16(d + 16, out.second);
    Store16(d + 32, out.third);
  }
  if (x + 8 <= width) {
    const Bgr24Block out = ConvertEight(source + 2 * x);
    Store16(destination + 3 * x, out.first);
    Store8(destination + 3 * x + 16, out.second);
    x += 8;
  }
  YUY2ToBGR24ScalarPart(source, destination, x, width);
}

}  // namespace

#endif
