// Row B of the conversion table: planar 4:2:2 to packed YUY2. Variant 1
// serves level 1, variant 2 levels 2 and 3, variant 3 level 4 and variant 4
// level 5, all with the one SSE2 kernel; level 0 runs the scalar rule.
//
// Each checks the call as the scalar rule does, then converts every row with
// the width rounded down to even. A row whose luma and destination starts are
// both multiples of 16 takes the aligned path, any other the general one; the
// bytes are the same.
#ifndef PARVENIX_COLOUR_CONVERSION_YCBCR422_TO_YUY2_H
#define PARVENIX_COLOUR_CONVERSION_YCBCR422_TO_YUY2_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// Whether a row with these starts takes the aligned path; the chroma rows
// play no part.
inline bool RowTakesAlignedPath(const uint8_t* luma_row, const uint8_t* destination_row) {
  const uintptr_t bits =
      reinterpret_cast<uintptr_t>(luma_row) | reinterpret_cast<uintptr_t>(destination_row);
  return (bits & 15u) == 0;
}

#if PARVENIX_HAVE_X86_KERNELS

ConvertStatus ConvertYCbCr422ToYUY2Variant1(const uint8_t* const planes[3], const int32_t steps[3],
                                            uint8_t* destination, int32_t destination_step,
                                            int32_t width, int32_t height);
ConvertStatus ConvertYCbCr422ToYUY2Variant2(const uint8_t* const planes[3], const int32_t steps[3],
                                            uint8_t* destination, int32_t destination_step,
                                            int32_t width, int32_t height);
ConvertStatus ConvertYCbCr422ToYUY2Variant3(const uint8_t* const planes[3], const int32_t steps[3],
                                            uint8_t* destination, int32_t destination_step,
                                            int32_t width, int32_t height);
ConvertStatus ConvertYCbCr422ToYUY2Variant4(const uint8_t* const planes[3], const int32_t steps[3],
                                            uint8_t* destination, int32_t destination_step,
                                            int32_t width, int32_t height);

// The kernel, for a checked call with the width already even: 16-pixel
// blocks (two at a time on the aligned path), one 8-pixel block, then single
// pairs, each row on its own path.
void YCbCr422ToYUY2_SSE2(const uint8_t* const planes[3], const int32_t steps[3],
                         uint8_t* destination, int32_t destination_step, int32_t width,
                         int32_t height);

#endif

#endif
