// The kernel of variant 4 of packed YUY2 to planar 4:2:0: the SSE2 blocks in
// their VEX-encoded 128-bit forms.
#include "colour_conversion/YUY2ToYCbCr420.h"
#include "colour_conversion/Yuy2SplitBlocks.h"

void YUY2ToYCbCr420_AVX(const uint8_t* source, int32_t source_step, uint8_t* const planes[3],
                        const int32_t steps[3], int32_t width, int32_t height) {
  SplitYuy2PictureTo420(source, source_step, planes, steps, width, height);
}
