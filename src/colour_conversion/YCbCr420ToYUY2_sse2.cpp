// Variants 1 and 2 of planar 4:2:0 to YUY2, in SSE2.
#include <emmintrin.h>

#include "colour_conversion/YCbCr420ToYUY2.h"
#include "colour_conversion/YCbCr420ToYUY2Blocks.h"
#include "colour_conversion/YCbCr420ToYUY2Scalar.h"

namespace {

// Variant 2's block: all six loads first, then the stores of the two rows in
// turn, so that each chroma interleave feeds both rows back to back. With
// kFromMemory the chroma rows are interleaved straight from aligned memory
// operands.
template <bool kAligned, bool kStream, bool kFromMemory>
inline void Yuy2Block32Paired(const Yuy2RowPair& rows, int32_t x) {
  // Streaming stores bypass the caches, so fetching destination lines ahead of them would be
  // wasted work.
  if (!kStream) PrefetchDestination(rows, x);
  const __m128i y0_lo = Load16<kAligned>(rows.luma0 + x);
  const __m128i y0_hi = Load16<kAligned>(rows.luma0 + x + 16);
  const __m128i y1_lo = Load16<kAligned>(rows.luma1 + x);
  const __m128i y1_hi = Load16<kAligned>(rows.luma1 + x + 16);
  // byte1 is the first operand of both interleaves below, so it takes the even bytes of the chroma
  // registers. Interleaved after luma, it then lands in byte 1 of each 4-byte group and byte3 in
  // byte 3; swapping them would exchange the two chroma channels.
  const __m128i byte1 = Load16<kAligned>(rows.chroma_byte1 + x / 2);
  __m128i chroma_lo;
  __m128i chroma_hi;
  if (kFromMemory) {
    // Spelled out: a compiler would load the row once into a register instead.
    const __m128i* byte3 = reinterpret_cast<const __m128i*>(rows.chroma_byte3 + x / 2);
    // Both instructions overwrite their first operand, so each half starts from its own copy of
    // byte1. Their memory operand must be 16-byte aligned in the SSE encoding, so kFromMemory may
    // be set only where the chroma row is aligned.
    chroma_lo = byte1;
    chroma_hi = byte1;
    __asm__("punpcklbw %1, %0" : "+x"(chroma_lo) : "m"(*byte3));
    __asm__("punpckhbw %1, %0" : "+x"(chroma_hi) : "m"(*byte3));
  } else {
    const __m128i byte3 = Load16<kAligned>(rows.chroma_byte3 + x / 2);
    chroma_lo = _mm_unpacklo_epi8(byte1, byte3);
    chroma_hi = _mm_unpackhi_epi8(byte1, byte3);
  }
  uint8_t* d0 = rows.destination0 + 2 * x;
  uint8_t* d1 = rows.destination1 + 2 * x;
  // At x = 0 these 16 bytes are Y0, byte1[0], Y1, byte3[0], Y2, byte1[1] and so on up to pixel 7.
  StreamOrStore16<kStream>(d0, _mm_unpacklo_epi8(y0_lo, chroma_lo));
  StreamOrStore16<kStream>(d1, _mm_unpacklo_epi8(y1_lo, chroma_lo));
  StreamOrStore16<kStream>(d0 + 16, _mm_unpackhi_epi8(y0_lo, chroma_lo));
  StreamOrStore16<kStream>(d1 + 16, _mm_unpackhi_epi8(y1_lo, chroma_lo));
  // chroma_hi holds chroma pairs 8 to 15 of the block, which belong to its luma pixels 16 to 31.
  StreamOrStore16<kStream>(d0 + 32, _mm_unpacklo_epi8(y0_hi, chroma_hi));
  StreamOrStore16<kStream>(d1 + 32, _mm_unpacklo_epi8(y1_hi, chroma_hi));
  StreamOrStore16<kStream>(d0 + 48, _mm_unpackhi_epi8(y0_hi, chroma_hi));
  StreamOrStore16<kStream>(d1 + 48, _mm_unpackhi_epi8(y1_hi, chroma_hi));
}

// The one flag sets alignment, streaming and memory operands together, so the memory-operand path
// runs only with aligned rows.
template <bool kStream>
void ConvertYuy2PicturePaired(const uint8_t* const planes[3], const int32_t steps[3],
                              uint8_t* destination, int32_t destination_step, int32_t width,
                              int32_t height) {
  for (int32_t i = 0; i < height / 2; ++i) {
    const Yuy2RowPair rows = Yuy2RowPairAt(planes, steps, destination, destination_step, i);
    int32_t x = 0;
    for (; x + 32 <= width; x += 32) Yuy2Block32Paired<kStream, kStream, kStream>(rows, x);
    // Fewer than 32 pixels remain, so one such block is enough. With width 50, streaming covers
    // pixels 0 to 31, then 32 to 47, and leaves pair 24; the cached form leaves pairs 16 to 24.
    if (kStream && x + 16 <= width) {
      Yuy2Block16<true, true>(rows, x);
      x += 16;
    }
    // When the blocks have covered the whole width, both bounds are equal and the range is empty.
    ConvertYCbCr420ToYUY2Pairs(rows.luma0, rows.luma1, rows.chroma_byte3, rows.chroma_byte1,
                               rows.destination0, rows.destination1, x / 2, width / 2);
  }
  // Streaming stores are weakly ordered; the fence puts them before any store that follows the
  // call, such as a flag telling another thread the picture is ready. One fence covers all rows.
  if (kStream) _mm_sfence();
}

}  // namespace

void YCbCr420ToYUY2Cached_SSE2(const uint8_t* const planes[3], const int32_t steps[3],
                               uint8_t* destination, int32_t destination_step, int32_t width,
                               int32_t height) {
  ConvertYuy2Picture<false, false>(planes, steps, destination, destination_step, width, height);
}

void YCbCr420ToYUY2Streaming_SSE2(const uint8_t* const planes[3], const int32_t steps[3],
                                  uint8_t* destination, int32_t destination_step, int32_t width,
                                  int32_t height) {
  ConvertYuy2Picture<true, true>(planes, steps, destination, destination_step, width, height);
}

void YCbCr420ToYUY2CachedPaired_SSE2(const uint8_t* const planes[3], const int32_t steps[3],
                                     uint8_t* destination, int32_t destination_step, int32_t width,
                                     int32_t height) {
  ConvertYuy2PicturePaired<false>(planes, steps, destination, destination_step, width, height);
}

void YCbCr420ToYUY2StreamingPaired_SSE2(const uint8_t* const planes[3], const int32_t steps[3],
                                        uint8_t* destination, int32_t destination_step,
                                        int32_t width, int32_t height) {
  ConvertYuy2PicturePaired<true>(planes, steps, destination, destination_step, width, height);
}
