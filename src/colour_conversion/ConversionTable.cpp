#include "colour_conversion/ConversionTable.h"

#include "colour_conversion/YCbCr420ToBGR24.h"
#include "colour_conversion/YCbCr420ToYUY2.h"
#include "colour_conversion/YCbCr420ToYUY2Scalar.h"
#include "colour_conversion/YCbCr422ToYUY2.h"
#include "colour_conversion/YCbCr422ToYUY2Scalar.h"
#include "colour_conversion/YUY2ToYCbCr420.h"
#include "colour_conversion/YUY2ToYCbCr420Scalar.h"
#include "colour_conversion/YUY2ToYCbCr422.h"
#include "colour_conversion/YUY2ToYCbCr422Scalar.h"

namespace {

// Cells of the rows whose conversions are not in the library yet.
ConvertStatus NotBuiltPackedToPacked(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t) {
  return StatusNullPointer;
}
ConvertStatus NotBuiltPackedToPackedAlpha(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t,
                                          int32_t, uint8_t) {
  return StatusNullPointer;
}

}  // namespace

#define PX_EVERY_LEVEL(cell) \
  { cell, cell, cell, cell, cell, cell }

constexpr ConversionTable ColorConversionTable = {
#if PARVENIX_HAVE_X86_KERNELS
    // Level 0 means no SSE2: the scalar rule gives variant 1's bytes there.
    {ConvertYCbCr420ToYUY2Scalar, ConvertYCbCr420ToYUY2Variant1, ConvertYCbCr420ToYUY2Variant2,
     ConvertYCbCr420ToYUY2Variant2, ConvertYCbCr420ToYUY2Variant1, ConvertYCbCr420ToYUY2Variant3},
#else
    PX_EVERY_LEVEL(ConvertYCbCr420ToYUY2Scalar),
#endif
#if PARVENIX_HAVE_X86_KERNELS
    {ConvertYCbCr422ToYUY2Scalar, ConvertYCbCr422ToYUY2Variant1, ConvertYCbCr422ToYUY2Variant2,
     ConvertYCbCr422ToYUY2Variant2, ConvertYCbCr422ToYUY2Variant3, ConvertYCbCr422ToYUY2Variant4},
    {ConvertYUY2ToYCbCr422Scalar, ConvertYUY2ToYCbCr422Variant1, ConvertYUY2ToYCbCr422Variant2,
     ConvertYUY2ToYCbCr422Variant2, ConvertYUY2ToYCbCr422Variant3, ConvertYUY2ToYCbCr422Variant4},
#else
    PX_EVERY_LEVEL(ConvertYCbCr422ToYUY2Scalar),
    PX_EVERY_LEVEL(ConvertYUY2ToYCbCr422Scalar),
#endif
    {ConvertYCbCr420ToBGR24Variant1, ConvertYCbCr420ToBGR24Variant1, ConvertYCbCr420ToBGR24Variant2,
     ConvertYCbCr420ToBGR24Variant2, ConvertYCbCr420ToBGR24Variant3,
     ConvertYCbCr420ToBGR24Variant4},
#if PARVENIX_HAVE_X86_KERNELS
    {ConvertYUY2ToYCbCr420Scalar, ConvertYUY2ToYCbCr420Variant1, ConvertYUY2ToYCbCr420Variant2,
     ConvertYUY2ToYCbCr420Variant2, ConvertYUY2ToYCbCr420Variant3, ConvertYUY2ToYCbCr420Variant4},
#else
    PX_EVERY_LEVEL(ConvertYUY2ToYCbCr420Scalar),
#endif
    PX_EVERY_LEVEL(NotBuiltPackedToPackedAlpha),
    PX_EVERY_LEVEL(NotBuiltPackedToPacked),
};

#undef PX_EVERY_LEVEL
