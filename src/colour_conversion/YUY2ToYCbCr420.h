// Row E of the conversion table: packed YUY2 to planar 4:2:0. Variant 1
// serves level 1, variant 2 levels 2 and 3, variant 3 level 4, all with the
// SSE2 kernel, and variant 4 level 5 with the AVX one; level 0 runs the
// scalar rule.
//
// Each checks the call as the scalar rule does, then converts every row pair
// with the width and height rounded down to even. No kernel needs alignment.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_YCBCR420_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_YCBCR420_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

#if PARVENIX_HAVE_X86_KERNELS

ConvertStatus ConvertYUY2ToYCbCr420Variant1(const uint8_t* source, int32_t source_step,
                                            uint8_t* const planes[3], const int32_t steps[3],
                                            int32_t width, int32_t height);
ConvertStatus ConvertYUY2ToYCbCr420Variant2(const uint8_t* source, int32_t source_step,
                                            uint8_t* const planes[3], const int32_t steps[3],
                                            int32_t width, int32_t height);
ConvertStatus ConvertYUY2ToYCbCr420Variant3(const uint8_t* source, int32_t source_step,
                                            uint8_t* const planes[3], const int32_t steps[3],
                                            int32_t width, int32_t height);
ConvertStatus ConvertYUY2ToYCbCr420Variant4(const uint8_t* source, int32_t source_step,
                                            uint8_t* const planes[3], const int32_t steps[3],
                                            int32_t width, int32_t height);

// The kernels, for a checked call with the width and height already even:
// for each row pair, 32-pixel blocks of both rows, then one block of 16 and
// one of 8 pixels, then single pairs.
void YUY2ToYCbCr420_SSE2(const uint8_t* source, int32_t source_step, uint8_t* const planes[3],
                         const int32_t steps[3], int32_t width, int32_t height);
void YUY2ToYCbCr420_AVX(const uint8_t* source, int32_t source_step, uint8_t* const planes[3],
                        const int32_t steps[3], int32_t width, int32_t height);

#endif

#endif
