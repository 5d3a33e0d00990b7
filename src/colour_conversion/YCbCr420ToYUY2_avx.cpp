// Variant 3 of planar 4:2:0 to YUY2: the SSE2 blocks in their VEX-encoded
// 128-bit forms. VEX loads take unaligned memory operands, so even the
// streaming kernel loads without alignment; only its streaming stores need it.
#include "colour_conversion/YCbCr420ToYUY2.h"
#include "colour_conversion/YCbCr420ToYUY2Blocks.h"

void YCbCr420ToYUY2Cached_AVX(const uint8_t* const planes[3], const int32_t steps[3],
                              uint8_t* destination, int32_t destination_step, int32_t width,
                              int32_t height) {
  ConvertYuy2Picture<false, false>(planes, steps, destination, destination_step, width, height);
}

void YCbCr420ToYUY2Streaming_AVX(const uint8_t* const planes[3], const int32_t steps[3],
                                 uint8_t* destination, int32_t destination_step, int32_t width,
                                 int32_t height) {
  ConvertYuy2Picture<false, true>(planes, steps, destination, destination_step, width, height);
}
