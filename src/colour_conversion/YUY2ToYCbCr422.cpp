/*
 * Builds four entry points from one macro: check the call, round the width down to even, then
 * choose a kernel by layout. The rounding comes before the choice because the alignment test and
 * the kernels must see the same width. Height passes through unrounded, since every row carries
 * its own chroma and an odd count is fine.
 */
#include "colour_conversion/YUY2ToYCbCr422.h"

#include "colour_conversion/YUY2ToYCbCr422Scalar.h"

#if PARVENIX_HAVE_X86_KERNELS

// Each variant checks the call, then hands the even part to one of its two
// kernels.
#define PX_YUY2_SPLIT_VARIANT(name, aligned, general)                                      \
  ConvertStatus name(const uint8_t* source, int32_t source_step, uint8_t* const planes[3], \
                     const int32_t steps[3], int32_t width, int32_t height) {              \
    const ConvertStatus status =                                                           \
        CheckYUY2ToYCbCr422Arguments(source, planes, steps, width, height);                \
    if (status != StatusOk) return status;                                                 \
    const int32_t even_width = width & ~1;                                                 \
    if (TakesAlignedSplitKernel(source, source_step, planes[0], steps[0], even_width)) {   \
      aligned(source, source_step, planes, steps, even_width, height);                     \
    } else {                                                                               \
      general(source, source_step, planes, steps, even_width, height);                     \
    }                                                                                      \
    return StatusOk;                                                                       \
  }

// With aligned pointers and steps, width 33 becomes 32 and takes the aligned kernel, while 40
// leaves 8 over a multiple of 16 and takes the general one. The fourth variant names one kernel
// twice, so there the test changes nothing.
PX_YUY2_SPLIT_VARIANT(ConvertYUY2ToYCbCr422Variant1, YUY2ToYCbCr422Aligned_SSE2,
                      YUY2ToYCbCr422_SSE2)
PX_YUY2_SPLIT_VARIANT(ConvertYUY2ToYCbCr422Variant2, YUY2ToYCbCr422Aligned_SSE2,
                      YUY2ToYCbCr422_SSE2)
PX_YUY2_SPLIT_VARIANT(ConvertYUY2ToYCbCr422Variant3, YUY2ToYCbCr422Aligned_SSE2,
                      YUY2ToYCbCr422_SSE2)
PX_YUY2_SPLIT_VARIANT(ConvertYUY2ToYCbCr422Variant4, YUY2ToYCbCr422_AVX, YUY2ToYCbCr422_AVX)

#undef PX_YUY2_SPLIT_VARIANT

#endif
