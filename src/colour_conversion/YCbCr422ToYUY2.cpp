#include "colour_conversion/YCbCr422ToYUY2.h"

#include "colour_conversion/YCbCr422ToYUY2Scalar.h"

#if PARVENIX_HAVE_X86_KERNELS

// Every level from 1 up has SSE2 and nothing here gains from more, so the
// four variants check the call the same way and share one kernel.
#define PX_YCBCR422_VARIANT(name)                                                                  \
  ConvertStatus name(const uint8_t* const planes[3], const int32_t steps[3], uint8_t* destination, \
                     int32_t destination_step, int32_t width, int32_t height) {                    \
    const ConvertStatus status =                                                                   \
        CheckYCbCr422ToYUY2Arguments(planes, steps, destination, width, height);                   \
    if (status != StatusOk) return status;                                                         \
    YCbCr422ToYUY2_SSE2(planes, steps, destination, destination_step, width & ~1, height);         \
    return StatusOk;                                                                               \
  }

PX_YCBCR422_VARIANT(ConvertYCbCr422ToYUY2Variant1)
PX_YCBCR422_VARIANT(ConvertYCbCr422ToYUY2Variant2)
PX_YCBCR422_VARIANT(ConvertYCbCr422ToYUY2Variant3)
PX_YCBCR422_VARIANT(ConvertYCbCr422ToYUY2Variant4)

#undef PX_YCBCR422_VARIANT

#endif
