// The body of the vector row-pair kernels, written once with SSE2 intrinsics
// and SSSE3 ones where the including file is compiled for them. Only the
// per-instruction-set files include it, each with its own compiler flags, so
// everything here has internal linkage: no copy built for one instruction
// set can stand in for another's at link time.
//
// Every pixel is computed as its form prescribes (see YCbCr420ToBGR24Scalar.h);
// where the code takes another route to a value, the comment beside it says
// why the value is the same. No sum of 8-bit samples comes near the 16-bit
// limits, so saturating and plain additions agree and may be regrouped.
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

// Coefficients of the two vector forms (pmulhw on inputs scaled by 128), the
// rounding term and shift at the end, and whether green is built by adding
// negative products or by subtracting positive ones.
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

// With SSSE3, pmulhrsw by 2^(15 - shift) is (v + 2^(shift-1)) >> shift for
// every 16-bit v, so the 13-bit form's rounding and shift take one product.
#if defined(__SSSE3__)
constexpr bool kRoundInProduct = true;
#else
constexpr bool kRoundInProduct = false;
#endif

// The chroma contributions of up to eight pairs (low bytes of cb, cr), one
// 16-bit word per pair. Without the rounding product, the rounding term
// rides on them instead of on each pixel.
struct ChromaTerms {
  __m128i b, g, r;
};

template <class Form>
inline ChromaTerms ComputeChroma(__m128i cb, __m128i cr) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i centre = _mm_set1_epi16(128);
  const __m128i u = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(cb, zero), centre), 7);
  const __m128i v = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(cr, zero), centre), 7);
  const __m128i green = _mm_adds_epi16(_mm_mulhi_epi16(v, _mm_set1_epi16(Form::kCrToG)),
                                       _mm_mulhi_epi16(u, _mm_set1_epi16(Form::kCbToG)));
  ChromaTerms t;
  t.b = _mm_mulhi_epi16(u, _mm_set1_epi16(Form::kCbToB));
  t.g = green;
  t.r = _mm_mulhi_epi16(v, _mm_set1_epi16(Form::kCrToR));
  if constexpr (!kRoundInProduct && Form::kRounding != 0) {
    const __m128i rounding = _mm_set1_epi16(Form::kRounding);
    t.b = _mm_adds_epi16(t.b, rounding);
    t.g = _mm_adds_epi16(t.g, rounding);
    t.r = _mm_adds_epi16(t.r, rounding);
  }
  return t;
}

// The Y samples of up to sixteen pixels split by parity: word k of `even`
// is 64 * Y[2k], of `odd` 64 * Y[2k + 1], so that word k of both meets
// chroma word k with no spreading.
inline void SplitLuma(__m128i samples, __m128i& even, __m128i& odd) {
#if defined(__SSSE3__)
  even = _mm_maddubs_epi16(samples, _mm_set1_epi16(64));
  odd = _mm_maddubs_epi16(samples, _mm_set1_epi16(64 << 8));
#else
  const __m128i byte_at_6 = _mm_set1_epi16(0x3FC0);
  even = _mm_and_si128(_mm_slli_epi16(samples, 6), byte_at_6);
  odd = _mm_and_si128(_mm_srli_epi16(samples, 2), byte_at_6);
#endif
}

// Y' = mulhigh((Y - 16) * 128, luma), taken as mulhigh(64 * Y - 1024,
// 2 * luma): the same 32-bit product, so the same high half.
template <class Form>
inline __m128i ComputeLuma(__m128i y64) {
  return _mm_mulhi_epi16(_mm_sub_epi16(y64, _mm_set1_epi16(1024)),
                         _mm_set1_epi16(static_cast<int16_t>(2 * Form::kLuma)));
}

// The final rounding and arithmetic shift. Without the rounding product, a
// shift by n is the high half of a product with 2^(16 - n): the same floor,
// on the multiplier ports that the shuffles leave free.
template <class Form>
inline __m128i ShiftDown(__m128i v) {
#if defined(__SSSE3__)
  if constexpr (Form::kRounding != 0) {
    static_assert(Form::kRounding == 1 << (Form::kShift - 1), "rounding is half the step");
    return _mm_mulhrs_epi16(v, _mm_set1_epi16(static_cast<int16_t>(1 << (15 - Form::kShift))));
  }
#endif
  return _mm_mulhi_epi16(v, _mm_set1_epi16(static_cast<int16_t>(1 << (16 - Form::kShift))));
}

// B, G, R words of eight pixels of one parity.
template <class Form>
inline void ComputePixels(__m128i luma, const ChromaTerms& t, __m128i& b, __m128i& g,
                          __m128i& r) {
  b = ShiftDown<Form>(_mm_adds_epi16(luma, t.b));
  g = ShiftDown<Form>(Form::kSubtractGreen ? _mm_subs_epi16(luma, t.g)
                                           : _mm_adds_epi16(luma, t.g));
  r = ShiftDown<Form>(_mm_adds_epi16(luma, t.r));
}

// The words of sixteen pixels, by parity: *_e for pixels 0, 2, .., 14 and
// *_o for 1, 3, .., 15 (eight pixels: the low four words of each).
struct PixelWords {
  __m128i b_e, b_o, g_e, g_o, r_e, r_o;
};

#if defined(__SSSE3__)

// pshufb masks that lay three packed registers out as the 48 bytes B, G, R
// of sixteen pixels: source 0 holds B then G of the even pixels, source 1 B
// then G of the odd ones, source 2 R of the even then of the odd pixels.
// [output register][source][byte]; -1 clears the byte. Eight pixels use the
// same masks for their 24 bytes, their words being the low four of each half.
struct InterleaveMasks {
  alignas(16) int8_t bytes[3][3][16];
  constexpr InterleaveMasks() : bytes() {
    for (int o = 0; o < 3; ++o)
      for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 16; ++i) bytes[o][s][i] = -1;
    for (int j = 0; j < 48; ++j) {
      const int pixel = j / 3;
      const int channel = j % 3;
      const int source = channel == 2 ? 2 : pixel % 2;
      const int index = channel == 2 ? (pixel % 2) * 8 + pixel / 2 : channel * 8 + pixel / 2;
      bytes[j / 16][source][j % 16] = static_cast<int8_t>(index);
    }
  }
};
constexpr InterleaveMasks kInterleave;

inline __m128i Shuffle(__m128i v, int output, int source) {
  return _mm_shuffle_epi8(
      v, _mm_load_si128(reinterpret_cast<const __m128i*>(kInterleave.bytes[output][source])));
}

inline __m128i Gather(const __m128i sources[3], int output) {
  return _mm_or_si128(_mm_or_si128(Shuffle(sources[0], output, 0), Shuffle(sources[1], output, 1)),
                      Shuffle(sources[2], output, 2));
}

// packuswb clamps to 0..255 on the way.
inline void Pack(const PixelWords& w, __m128i sources[3]) {
  sources[0] = _mm_packus_epi16(w.b_e, w.g_e);
  sources[1] = _mm_packus_epi16(w.b_o, w.g_o);
  sources[2] = _mm_packus_epi16(w.r_e, w.r_o);
}

template <bool kAligned>
inline void StoreBgr16(uint8_t* d, const PixelWords& w) {
  __m128i sources[3];
  Pack(w, sources);
  Store128<kAligned>(d, Gather(sources, 0));
  Store128<kAligned>(d + 16, Gather(sources, 1));
  Store128<kAligned>(d + 32, Gather(sources, 2));
}

template <bool kAligned>
inline void StoreBgr8(uint8_t* d, const PixelWords& w) {
  __m128i sources[3];
  Pack(w, sources);
  Store128<kAligned>(d, Gather(sources, 0));
  Store64(d + 16, Gather(sources, 1));
}

#else

// Without byte shuffles: the parities are merged back into pixel order,
// B, G, R, 0 dwords formed, each 64-bit lane's two pixels squeezed to six
// bytes and the two lanes joined to twelve.
inline __m128i Squeeze4(__m128i bgr0) {
  const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i second = _mm_set_epi32(0x0000FFFF, static_cast<int32_t>(0xFF000000u), 0x0000FFFF,
                                       static_cast<int32_t>(0xFF000000u));
  const __m128i six = _mm_or_si128(_mm_and_si128(bgr0, first),
                                   _mm_and_si128(_mm_srli_epi64(bgr0, 8), second));
  return _mm_or_si128(_mm_move_epi64(six), _mm_slli_si128(_mm_srli_si128(six, 8), 6));
}

// Twelve bytes each of pixels 0-3 (p03) and 4-7 (p47) from the low eight
// bytes of b, g and r.
inline void Squeeze8(__m128i b, __m128i g, __m128i r, __m128i& p03, __m128i& p47) {
  const __m128i bg = _mm_unpacklo_epi8(b, g);
  const __m128i r0 = _mm_unpacklo_epi8(r, _mm_setzero_si128());
  p03 = Squeeze4(_mm_unpacklo_epi16(bg, r0));
  p47 = Squeeze4(_mm_unpackhi_epi16(bg, r0));
}

// Bytes of pixels 0-15 in order, clamped to 0..255.
inline __m128i InOrder(__m128i even, __m128i odd) {
  return _mm_packus_epi16(_mm_unpacklo_epi16(even, odd), _mm_unpackhi_epi16(even, odd));
}

template <bool kAligned>
inline void StoreBgr16(uint8_t* d, const PixelWords& w) {
  const __m128i b = InOrder(w.b_e, w.b_o);
  const __m128i g = InOrder(w.g_e, w.g_o);
  const __m128i r = InOrder(w.r_e, w.r_o);
  __m128i p0, p1, p2, p3;
  Squeeze8(b, g, r, p0, p1);
  Squeeze8(_mm_srli_si128(b, 8), _mm_srli_si128(g, 8), _mm_srli_si128(r, 8), p2, p3);
  Store128<kAligned>(d, _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
  Store128<kAligned>(d + 16, _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
  Store128<kAligned>(d + 32, _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
}

template <bool kAligned>
inline void StoreBgr8(uint8_t* d, const PixelWords& w) {
  __m128i p03, p47;
  Squeeze8(InOrder(w.b_e, w.b_o), InOrder(w.g_e, w.g_o), InOrder(w.r_e, w.r_o), p03, p47);
  Store128<kAligned>(d, _mm_or_si128(p03, _mm_slli_si128(p47, 12)));
  Store64(d + 16, _mm_srli_si128(p47, 4));
}

#endif

template <class Form>
inline PixelWords ComputeWords(__m128i samples, const ChromaTerms& t) {
  __m128i even, odd;
  SplitLuma(samples, even, odd);
  PixelWords w;
  ComputePixels<Form>(ComputeLuma<Form>(even), t, w.b_e, w.g_e, w.r_e);
  ComputePixels<Form>(ComputeLuma<Form>(odd), t, w.b_o, w.g_o, w.r_o);
  return w;
}

// One row of the pair: the first `grouped` pairs (a multiple of four) in the
// vector form, eight pairs a step and then one step of four. Every load and
// store lies within those pairs, so rows need no slack.
template <class Form, bool kAligned>
inline void ConvertRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* d,
                       int32_t grouped) {
  int32_t k = 0;
  for (; k + 8 <= grouped; k += 8) {
    const ChromaTerms t = ComputeChroma<Form>(LoadLow64(cb + k), LoadLow64(cr + k));
    StoreBgr16<kAligned>(d + 6 * k, ComputeWords<Form>(Load128<kAligned>(y + 2 * k), t));
  }
  if (k < grouped) {
    const ChromaTerms t = ComputeChroma<Form>(LoadLow32(cb + k), LoadLow32(cr + k));
    StoreBgr8<kAligned>(d + 6 * k, ComputeWords<Form>(LoadLow64(y + 2 * k), t));
  }
}

// The row-pair kernel: the first pairs - pairs % 4 pairs of each row in the
// vector form, the rest in the 16-bit form. The two rows go one after the
// other, each chroma term computed once per row: a single output stream at a
// time keeps the processor's write path far better fed on pictures that do
// not fit the cache than two interleaved ones, which costs more than the
// chroma terms. With kAligned, every Y and destination row address must be
// a multiple of 16.
template <class Form, bool kAligned>
inline void ConvertRowPair(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                           const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs) {
  const int32_t grouped = pairs - pairs % 4;
  ConvertRow<Form, kAligned>(y0, cb, cr, d0, grouped);
  ConvertRow<Form, kAligned>(y1, cb, cr, d1, grouped);
  if (grouped < pairs)
    YCbCr420ToBGR24Pairs16(y0 + 2 * grouped, y1 + 2 * grouped, cb + grouped, cr + grouped,
                           d0 + 6 * grouped, d1 + 6 * grouped, pairs - grouped);
}

}  // namespace

#endif
