// The vector blocks of planar 4:2:0 to YUY2 on 16-byte registers, for the
// kernel files only: each includes this and compiles it for its own
// instruction set, and the internal linkage keeps every copy to its file.
#ifndef PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_YUY2_BLOCKS_H
#define PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_YUY2_BLOCKS_H

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "colour_conversion/VectorLoadStore.h"
#include "colour_conversion/YCbCr420ToYUY2Scalar.h"

namespace {

// The rows one pass works on: two luma rows, one row of each chroma plane and
// the two destination rows they make.
struct Yuy2RowPair {
  const uint8_t* luma0;
  const uint8_t* luma1;
  const uint8_t* chroma_byte3;
  const uint8_t* chroma_byte1;
  uint8_t* destination0;
  uint8_t* destination1;
};

inline Yuy2RowPair Yuy2RowPairAt(const uint8_t* const planes[3], const int32_t steps[3],
                                 uint8_t* destination, int32_t destination_step, int32_t i) {
  Yuy2RowPair rows;
  rows.luma0 = planes[0] + static_cast<ptrdiff_t>(2 * i) * steps[0];
  rows.luma1 = rows.luma0 + steps[0];
  rows.chroma_byte3 = planes[1] + static_cast<ptrdiff_t>(i) * steps[1];
  rows.chroma_byte1 = planes[2] + static_cast<ptrdiff_t>(i) * steps[2];
  rows.destination0 = destination + static_cast<ptrdiff_t>(2 * i) * destination_step;
  rows.destination1 = rows.destination0 + destination_step;
  return rows;
}

// Asks for the destination lines some way ahead: with two rows written at
// once the processor's own prefetch falls behind once the picture outgrows the
// caches. A prefetch reads nothing and cannot fault, wherever it points.
inline void PrefetchDestination(const Yuy2RowPair& rows, int32_t x) {
  _mm_prefetch(reinterpret_cast<const char*>(rows.destination0 + 2 * x + 2048), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(rows.destination1 + 2 * x + 2048), _MM_HINT_T0);
}

// Luma pixels x to x + 31 of both rows: each (byte 1, byte 3) chroma pair is
// built once and serves both rows.
template <bool kAligned, bool kStream>
inline void Yuy2Block32(const Yuy2RowPair& rows, int32_t x) {
  if (!kStream) PrefetchDestination(rows, x);
  const __m128i byte1 = Load16<kAligned>(rows.chroma_byte1 + x / 2);
  const __m128i byte3 = Load16<kAligned>(rows.chroma_byte3 + x / 2);
  const __m128i chroma_lo = _mm_unpacklo_epi8(byte1, byte3);
  const __m128i chroma_hi = _mm_unpackhi_epi8(byte1, byte3);
  const uint8_t* luma[2] = {rows.luma0, rows.luma1};
  uint8_t* out[2] = {rows.destination0, rows.destination1};
  for (int r = 0; r < 2; ++r) {
    const __m128i y_lo = Load16<kAligned>(luma[r] + x);
    const __m128i y_hi = Load16<kAligned>(luma[r] + x + 16);
    uint8_t* d = out[r] + 2 * x;
    StreamOrStore16<kStream>(d, _mm_unpacklo_epi8(y_lo, chroma_lo));
    StreamOrStore16<kStream>(d + 16, _mm_unpackhi_epi8(y_lo, chroma_lo));
    StreamOrStore16<kStream>(d + 32, _mm_unpacklo_epi8(y_hi, chroma_hi));
    StreamOrStore16<kStream>(d + 48, _mm_unpackhi_epi8(y_hi, chroma_hi));
  }
}

// Luma pixels x to x + 15 of both rows: 8 bytes of each chroma row.
template <bool kAligned, bool kStream>
inline void Yuy2Block16(const Yuy2RowPair& rows, int32_t x) {
  const __m128i byte1 =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.chroma_byte1 + x / 2));
  const __m128i byte3 =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.chroma_byte3 + x / 2));
  const __m128i chroma = _mm_unpacklo_epi8(byte1, byte3);
  const __m128i y0 = Load16<kAligned>(rows.luma0 + x);
  const __m128i y1 = Load16<kAligned>(rows.luma1 + x);
  StreamOrStore16<kStream>(rows.destination0 + 2 * x, _mm_unpacklo_epi8(y0, chroma));
  StreamOrStore16<kStream>(rows.destination0 + 2 * x + 16, _mm_unpackhi_epi8(y0, chroma));
  StreamOrStore16<kStream>(rows.destination1 + 2 * x, _mm_unpacklo_epi8(y1, chroma));
  StreamOrStore16<kStream>(rows.destination1 + 2 * x + 16, _mm_unpackhi_epi8(y1, chroma));
}

// The whole picture, width and height even. The cached form goes from the
// 32-pixel blocks straight to single pairs; the streaming form puts one
// 16-pixel block between them and fences its stores before it returns.
template <bool kAligned, bool kStream>
void ConvertYuy2Picture(const uint8_t* const planes[3], const int32_t steps[3],
                        uint8_t* destination, int32_t destination_step, int32_t width,
                        int32_t height) {
  for (int32_t i = 0; i < height / 2; ++i) {
    const Yuy2RowPair rows = Yuy2RowPairAt(planes, steps, destination, destination_step, i);
    int32_t x = 0;
    for (; x + 32 <= width; x += 32) Yuy2Block32<kAligned, kStream>(rows, x);
    if (kStream && x + 16 <= width) {
      Yuy2Block16<kAligned, kStream>(rows, x);
      x += 16;
    }
    ConvertYCbCr420ToYUY2Pairs(rows.luma0, rows.luma1, rows.chroma_byte3, rows.chroma_byte1,
                               rows.destination0, rows.destination1, x / 2, width / 2);
  }
  if (kStream) _mm_sfence();
}

}  // namespace

#endif
