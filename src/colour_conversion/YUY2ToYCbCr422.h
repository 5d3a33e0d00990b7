// Row C of the conversion table: packed YUY2 to planar 4:2:2. Variant 1
// serves level 1, variant 2 levels 2 and 3, variant 3 level 4, all with SSE2
// kernels, and variant 4 level 5 with AVX ones; level 0 runs the scalar rule.
//
// Each checks the call as the scalar rule does, then converts every row with
// the width rounded down to even: through the aligned kernel when
// TakesAlignedSplitKernel holds, else through the general one. The bytes are
// the same either way.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_YCBCR422_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_YCBCR422_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// Whether a call takes the aligned kernel: the source, plane 0 and both their
// steps multiples of 16, and the even width too. The chroma planes play no
// part: the aligned kernel writes them unaligned.
inline bool TakesAlignedSplitKernel(const uint8_t* source, int32_t source_step, const uint8_t* luma,
                                    int32_t luma_step, int32_t even_width) {
  const uintptr_t bits = reinterpret_cast<uintptr_t>(source) | reinterpret_cast<uintptr_t>(luma) |
                         static_cast<uint32_t>(source_step) | static_cast<uint32_t>(luma_step) |
                         static_cast<uint32_t>(even_width);
  return (bits & 15u) == 0;
}

#if PARVENIX_HAVE_X86_KERNELS

ConvertStatus ConvertYUY2ToYCbCr422Variant1(const uint8_t* source, int32_t source_step,
                                            uint8_t* const planes[3], const int32_t steps[3],
                                            int32_t width, int32_t height);
ConvertStatus ConvertYUY2ToYCbCr422Variant2(const uint8_t* source, int32_t source_step,
                                            uint8_t* const planes[3], const int32_t steps[3],
                                            int32_t width, int32_t height);
ConvertStatus ConvertYUY2ToYCbCr422Variant3(const uint8_t* source, int32_t source_step,
                                            uint8_t* const planes[3], const int32_t steps[3],
                                            int32_t width, int32_t height);
ConvertStatus ConvertYUY2ToYCbCr422Variant4(const uint8_t* source, int32_t source_step,
                                            uint8_t* const planes[3], const int32_t steps[3],
                                            int32_t width, int32_t height);

// The kernels, for a checked call with the width already even: 32-pixel
// blocks, one 16-pixel block, then (general kernel only) one 8-pixel block
// and single pairs. The aligned one needs the layout TakesAlignedSplitKernel
// names.
void YUY2ToYCbCr422Aligned_SSE2(const uint8_t* source, int32_t source_step,
                                uint8_t* const planes[3], const int32_t steps[3], int32_t width,
                                int32_t height);
void YUY2ToYCbCr422_SSE2(const uint8_t* source, int32_t source_step, uint8_t* const planes[3],
                         const int32_t steps[3], int32_t width, int32_t height);
// VEX loads take unaligned memory operands at full speed, so level 5's one
// kernel serves both layouts.
void YUY2ToYCbCr422_AVX(const uint8_t* source, int32_t source_step, uint8_t* const planes[3],
                        const int32_t steps[3], int32_t width, int32_t height);

#endif

#endif
