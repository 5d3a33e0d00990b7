// Row A of the conversion table: planar 4:2:0 to packed YUY2. Variant 1
// serves levels 1 and 4, variant 2 levels 2 and 3, variant 3 level 5; each
// picks a cached or a streaming kernel once per call.
#ifndef PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_YUY2_H
#define PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_YUY2_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// 1 when a call takes the streaming kernel: the height (before rounding) times
// the sum of the four steps is above 524,288, and the three planes, the
// destination and all four steps are multiples of 16.
int32_t TakesStreamingKernel(const uint8_t* const planes[3], const int32_t steps[3],
                             const uint8_t* destination, int32_t destination_step, int32_t height);

#if PARVENIX_HAVE_X86_KERNELS

ConvertStatus ConvertYCbCr420ToYUY2Variant1(const uint8_t* const planes[3], const int32_t steps[3],
                                            uint8_t* destination, int32_t destination_step,
                                            int32_t width, int32_t height);
ConvertStatus ConvertYCbCr420ToYUY2Variant2(const uint8_t* const planes[3], const int32_t steps[3],
                                            uint8_t* destination, int32_t destination_step,
                                            int32_t width, int32_t height);
ConvertStatus ConvertYCbCr420ToYUY2Variant3(const uint8_t* const planes[3], const int32_t steps[3],
                                            uint8_t* destination, int32_t destination_step,
                                            int32_t width, int32_t height);

// The kernels, for a checked call with the width and height already even. The
// streaming ones need every address and step a multiple of 16.
void YCbCr420ToYUY2Cached_SSE2(const uint8_t* const planes[3], const int32_t steps[3],
                               uint8_t* destination, int32_t destination_step, int32_t width,
                               int32_t height);
void YCbCr420ToYUY2Streaming_SSE2(const uint8_t* const planes[3], const int32_t steps[3],
                                  uint8_t* destination, int32_t destination_step, int32_t width,
                                  int32_t height);
// Variant 2: the same operations scheduled both rows at a time; the streaming
// one interleaves the chroma straight from aligned memory operands.
void YCbCr420ToYUY2CachedPaired_SSE2(const uint8_t* const planes[3], const int32_t steps[3],
                                     uint8_t* destination, int32_t destination_step, int32_t width,
                                     int32_t height);
void YCbCr420ToYUY2StreamingPaired_SSE2(const uint8_t* const planes[3], const int32_t steps[3],
                                        uint8_t* destination, int32_t destination_step,
                                        int32_t width, int32_t height);
void YCbCr420ToYUY2Cached_AVX(const uint8_t* const planes[3], const int32_t steps[3],
                              uint8_t* destination, int32_t destination_step, int32_t width,
                              int32_t height);
void YCbCr420ToYUY2Streaming_AVX(const uint8_t* const planes[3], const int32_t steps[3],
                                 uint8_t* destination, int32_t destination_step, int32_t width,
                                 int32_t height);

#endif

#endif
