// The body of the vector row-pair kernels, written once with SSE2 intrinsics
// (SSSE3 byte shuffles where the including file is compiled for them). Only
// the per-instruction-set files include it, each with its own compiler flags,
// so everything here has internal linkage: no copy built for one instruction
// set can stand in for another's at link time.
#ifndef PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_BGR24_VECTOR_H
#define PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_BGR24_VECTOR_H

#include <emmintrin.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include <cstdint>
#include <cstring>

#include "colour_conversion/YCbCr420ToBGR24Scalar.h"

namespace {

// Coefficients of the two vector forms (16 bits each, used through pmulhw on
// inputs scaled by 128), the term that rounds before the final shift, and
// whether green is built by adding negative products or subtracting positive ones.
struct Form13 {
  static constexpr int16_t kLuma = 9535;
  static constexpr int16_t kCbToB = 16523;
  static constexpr int16_t kCbToG = -3211;
  static constexpr int16_t kCrToG = -6660;
  static constexpr int16_t kCrToR = 13074;
  static constexpr int16_t kRounding = 8;
  static constexpr int kShift = 4;
  static constexpr bool kSubtractGreen = false;
};

struct Form12 {
  static constexpr int16_t kLuma = 4769;
  static constexpr int16_t kCbToB = 8263;
  static constexpr int16_t kCbToG = 1605;
  static constexpr int16_t kCrToG = 3330;
  static constexpr int16_t kCrToR = 6537;
  static constexpr int16_t kRounding = 0;
  static constexpr int kShift = 3;
  static constexpr bool kSubtractGreen = true;
};

inline __m128i LoadLow32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return _mm_cvtsi32_si128(v);
}

inline __m128i LoadLow64(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

template <bool kAligned>
inline __m128i Load128(const uint8_t* p) {
  return kAligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(p))
                  : _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

template <bool kAligned>
inline void Store128(uint8_t* p, __m128i v) {
  if (kAligned)
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
  else
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

inline void Store64(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// The chroma contributions of up to eight samples (low bytes of cb, cr), one
// 16-bit word per sample. The rounding term rides on them: no sum of 8-bit
// samples comes near the 16-bit limits, so adding it here instead of to each
// pixel changes no byte, and saves the per-pixel additions.
struct ChromaTerms {
  __m128i b, g, r;
};

template <class Form>
inline ChromaTerms ComputeChroma(__m128i cb, __m128i cr) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i centre = _mm_set1_epi16(128);
  const __m128i u = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(cb, zero), centre), 7);
  const __m128i v = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(cr, zero), centre), 7);
  const __m128i rounding = _mm_set1_epi16(Form::kRounding);
  const __m128i green = _mm_adds_epi16(_mm_mulhi_epi16(v, _mm_set1_epi16(Form::kCrToG)),
                                       _mm_mulhi_epi16(u, _mm_set1_epi16(Form::kCbToG)));
  ChromaTerms t;
  t.b = _mm_adds_epi16(_mm_mulhi_epi16(u, _mm_set1_epi16(Form::kCbToB)), rounding);
  t.g = Form::kSubtractGreen ? green : _mm_adds_epi16(green, rounding);
  t.r = _mm_adds_epi16(_mm_mulhi_epi16(v, _mm_set1_epi16(Form::kCrToR)), rounding);
  return t;
}

// Each chroma word serves two neighbouring pixels.
inline ChromaTerms SpreadLow(const ChromaTerms& t) {
  return {_mm_unpacklo_epi16(t.b, t.b), _mm_unpacklo_epi16(t.g, t.g),
          _mm_unpacklo_epi16(t.r, t.r)};
}

inline ChromaTerms SpreadHigh(const ChromaTerms& t) {
  return {_mm_unpackhi_epi16(t.b, t.b), _mm_unpackhi_epi16(t.g, t.g),
          _mm_unpackhi_epi16(t.r, t.r)};
}

// Y' of eight pixels from eight luma words: mulhigh((Y - 16) * 128, luma).
template <class Form>
inline __m128i ComputeLuma(__m128i y_words) {
  const __m128i scaled = _mm_sub_epi16(_mm_slli_epi16(y_words, 7), _mm_set1_epi16(16 * 128));
  return _mm_mulhi_epi16(scaled, _mm_set1_epi16(Form::kLuma));
}

// B, G, R words of eight pixels, shifted down to their integer part.
template <class Form>
inline void ComputePixels(__m128i luma, const ChromaTerms& t, __m128i& b, __m128i& g,
                          __m128i& r) {
  b = _mm_srai_epi16(_mm_adds_epi16(luma, t.b), Form::kShift);
  g = _mm_srai_epi16(Form::kSubtractGreen ? _mm_subs_epi16(luma, t.g) : _mm_adds_epi16(luma, t.g),
                     Form::kShift);
  r = _mm_srai_epi16(_mm_adds_epi16(luma, t.r), Form::kShift);
}

#if defined(__SSSE3__)

// pshufb masks that lay B,G pairs (bg_lo: pixels 0-7, bg_hi: 8-15) and R
// bytes (pixels 0-15) out as the 48 bytes B,G,R of sixteen pixels; -1 clears.
inline __m128i Mask(int8_t b0, int8_t b1, int8_t b2, int8_t b3, int8_t b4, int8_t b5, int8_t b6,
                    int8_t b7, int8_t b8, int8_t b9, int8_t b10, int8_t b11, int8_t b12,
                    int8_t b13, int8_t b14, int8_t b15) {
  return _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15);
}

inline __m128i Out0(__m128i bg_lo, __m128i r) {
  return _mm_or_si128(
      _mm_shuffle_epi8(bg_lo, Mask(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10)),
      _mm_shuffle_epi8(r, Mask(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1)));
}

// Bytes 16-23 need only pixels 5-7; bytes 24-31 take pixels 8-10 from bg_hi.
inline __m128i Out1Low(__m128i bg_lo, __m128i r) {
  return _mm_or_si128(
      _mm_shuffle_epi8(bg_lo, Mask(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(r, Mask(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1)));
}

inline __m128i Out1(__m128i bg_lo, __m128i bg_hi, __m128i r) {
  return _mm_or_si128(
      Out1Low(bg_lo, r),
      _mm_shuffle_epi8(bg_hi, Mask(-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, -1, 2, 3, -1, 4, 5)));
}

inline __m128i Out2(__m128i bg_hi, __m128i r) {
  return _mm_or_si128(
      _mm_shuffle_epi8(bg_hi, Mask(-1, 6, 7, -1, 8, 9, -1, 10, 11, -1, 12, 13, -1, 14, 15, -1)),
      _mm_shuffle_epi8(r, Mask(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15)));
}

// Sixteen pixels: 16 B, G, R bytes into three 16-byte stores.
template <bool kAligned>
inline void StoreBgr16(uint8_t* d, __m128i b, __m128i g, __m128i r) {
  const __m128i bg_lo = _mm_unpacklo_epi8(b, g);
  const __m128i bg_hi = _mm_unpackhi_epi8(b, g);
  Store128<kAligned>(d, Out0(bg_lo, r));
  Store128<kAligned>(d + 16, Out1(bg_lo, bg_hi, r));
  Store128<kAligned>(d + 32, Out2(bg_hi, r));
}

// Eight pixels (the low bytes of b, g, r): 24 bytes.
template <bool kAligned>
inline void StoreBgr8(uint8_t* d, __m128i b, __m128i g, __m128i r) {
  const __m128i bg = _mm_unpacklo_epi8(b, g);
  Store128<kAligned>(d, Out0(bg, r));
  Store64(d + 16, Out1Low(bg, r));
}

#else

// Without byte shuffles: B, G, R, 0 dwords first, then each 64-bit lane's
// two pixels squeezed to six bytes, and the two lanes joined to twelve.
inline __m128i Squeeze4(__m128i bgr0) {
  const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i second = _mm_set_epi32(0x0000FFFF, static_cast<int32_t>(0xFF000000u), 0x0000FFFF,
                                       static_cast<int32_t>(0xFF000000u));
  const __m128i six = _mm_or_si128(_mm_and_si128(bgr0, first),
                                   _mm_and_si128(_mm_srli_epi64(bgr0, 8), second));
  return _mm_or_si128(_mm_move_epi64(six), _mm_slli_si128(_mm_srli_si128(six, 8), 6));
}

// Twelve bytes each of pixels 0-3 (p03) and 4-7 (p47) of the low bytes.
inline void Squeeze8(__m128i b, __m128i g, __m128i r, __m128i& p03, __m128i& p47) {
  const __m128i bg = _mm_unpacklo_epi8(b, g);
  const __m128i r0 = _mm_unpacklo_epi8(r, _mm_setzero_si128());
  p03 = Squeeze4(_mm_unpacklo_epi16(bg, r0));
  p47 = Squeeze4(_mm_unpackhi_epi16(bg, r0));
}

template <bool kAligned>
inline void StoreBgr16(uint8_t* d, __m128i b, __m128i g, __m128i r) {
  __m128i p0, p1, p2, p3;
  Squeeze8(b, g, r, p0, p1);
  Squeeze8(_mm_srli_si128(b, 8), _mm_srli_si128(g, 8), _mm_srli_si128(r, 8), p2, p3);
  Store128<kAligned>(d, _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
  Store128<kAligned>(d + 16, _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
  Store128<kAligned>(d + 32, _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
}

template <bool kAligned>
inline void StoreBgr8(uint8_t* d, __m128i b, __m128i g, __m128i r) {
  __m128i p03, p47;
  Squeeze8(b, g, r, p03, p47);
  Store128<kAligned>(d, _mm_or_si128(p03, _mm_slli_si128(p47, 12)));
  Store64(d + 16, _mm_srli_si128(p47, 4));
}

#endif

// One Y row of sixteen pixels with the spread chroma terms of its eight pairs.
template <class Form, bool kAligned>
inline void ConvertRow16(const uint8_t* y, uint8_t* d, const ChromaTerms& lo,
                         const ChromaTerms& hi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i samples = Load128<kAligned>(y);
  __m128i b0, g0, r0, b1, g1, r1;
  ComputePixels<Form>(ComputeLuma<Form>(_mm_unpacklo_epi8(samples, zero)), lo, b0, g0, r0);
  ComputePixels<Form>(ComputeLuma<Form>(_mm_unpackhi_epi8(samples, zero)), hi, b1, g1, r1);
  StoreBgr16<kAligned>(d, _mm_packus_epi16(b0, b1), _mm_packus_epi16(g0, g1),
                       _mm_packus_epi16(r0, r1));
}

// One Y row of eight pixels.
template <class Form, bool kAligned>
inline void ConvertRow8(const uint8_t* y, uint8_t* d, const ChromaTerms& lo) {
  const __m128i samples = _mm_unpacklo_epi8(LoadLow64(y), _mm_setzero_si128());
  __m128i b, g, r;
  ComputePixels<Form>(ComputeLuma<Form>(samples), lo, b, g, r);
  StoreBgr8<kAligned>(d, _mm_packus_epi16(b, b), _mm_packus_epi16(g, g), _mm_packus_epi16(r, r));
}

// The first pairs - pairs % 4 pairs in the vector form, eight pairs a step
// and then one step of four, the rest in the 16-bit form. Every load and
// store lies within the pairs being converted, so rows need no slack. With
// kAligned, every Y and destination row address must be a multiple of 16.
template <class Form, bool kAligned>
inline void ConvertRowPair(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                           const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs) {
  const int32_t grouped = pairs - pairs % 4;
  int32_t k = 0;
  for (; k + 8 <= grouped; k += 8) {
    const ChromaTerms t = ComputeChroma<Form>(LoadLow64(cb + k), LoadLow64(cr + k));
    const ChromaTerms lo = SpreadLow(t);
    const ChromaTerms hi = SpreadHigh(t);
    ConvertRow16<Form, kAligned>(y0 + 2 * k, d0 + 6 * k, lo, hi);
    ConvertRow16<Form, kAligned>(y1 + 2 * k, d1 + 6 * k, lo, hi);
  }
  if (k < grouped) {
    const ChromaTerms lo = SpreadLow(ComputeChroma<Form>(LoadLow32(cb + k), LoadLow32(cr + k)));
    ConvertRow8<Form, kAligned>(y0 + 2 * k, d0 + 6 * k, lo);
    ConvertRow8<Form, kAligned>(y1 + 2 * k, d1 + 6 * k, lo);
  }
  if (grouped < pairs)
    YCbCr420ToBGR24Pairs16(y0 + 2 * grouped, y1 + 2 * grouped, cb + grouped, cr + grouped,
                           d0 + 6 * grouped, d1 + 6 * grouped, pairs - grouped);
}

}  // namespace

#endif
