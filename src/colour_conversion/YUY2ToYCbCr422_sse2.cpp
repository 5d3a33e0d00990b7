// The kernels of variants 1 to 3 of packed YUY2 to planar 4:2:2, in SSE2.
#include "colour_conversion/YUY2ToYCbCr422.h"
#include "colour_conversion/Yuy2SplitBlocks.h"

void YUY2ToYCbCr422Aligned_SSE2(const uint8_t* source, int32_t source_step,
                                uint8_t* const planes[3], const int32_t steps[3], int32_t width,
                                int32_t height) {
  // True drops the 8-pixel and single-pair steps, so a width of 40 would leave its last 8 pixels
  // unwritten.
  SplitYuy2Picture<true>(source, source_step, planes, steps, width, height);
}

void YUY2ToYCbCr422_SSE2(const uint8_t* source, int32_t source_step, uint8_t* const planes[3],
                         const int32_t steps[3], int32_t width, int32_t height) {
  // False finishes any even width: 46 goes as 32, then 8, then three single pairs.
  SplitYuy2Picture<false>(source, source_step, planes, steps, width, height);
}
