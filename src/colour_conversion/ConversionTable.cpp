/*
 * Fills the conversion table with function pointers at compile time, so a conversion is picked by
 * operation and processor level. Rows are matched to the struct's fields by position alone: A, B
 * and D share one pointer type, so swapping them would still compile but convert the wrong layout.
 * A variant's number is not its level: levels 2 and 3 share variant 2, and in row A level 4 goes
 * back to variant 1 while level 5 takes variant 3. Row D stands outside the x86 conditions and
 * uses its own variants in either build.
 */
#include "colour_conversion/ConversionTable.h"

#include "colour_conversion/YCbCr420ToBGR24.h"
#include "colour_conversion/YCbCr420ToYUY2.h"
#include "colour_conversion/YCbCr420ToYUY2Scalar.h"
#include "colour_conversion/YCbCr422ToYUY2.h"
#include "colour_conversion/YCbCr422ToYUY2Scalar.h"
#include "colour_conversion/YUY2ToBGR24.h"
#include "colour_conversion/YUY2ToBGR24Scalar.h"
#include "colour_conversion/YUY2ToBGRA32.h"
#include "colour_conversion/YUY2ToBGRA32Scalar.h"
#include "colour_conversion/YUY2ToYCbCr420.h"
#include "colour_conversion/YUY2ToYCbCr420Scalar.h"
#include "colour_conversion/YUY2ToYCbCr422.h"
#include "colour_conversion/YUY2ToYCbCr422Scalar.h"

// Repeats one function across a row's six columns, so without the x86 kernels the level makes no
// difference to that row. The number of cells has to follow ProcessorLevelCount, as columns left
// out would become null pointers.
#define PX_EVERY_LEVEL(cell) \
  { cell, cell, cell, cell, cell, cell }

// Level 0 means no SSE2: there every row but D runs its scalar rule, which
// gives variant 1's bytes.
constexpr ConversionTable ColorConversionTable = {
#if PARVENIX_HAVE_X86_KERNELS
    {ConvertYCbCr420ToYUY2Scalar, ConvertYCbCr420ToYUY2Variant1, ConvertYCbCr420ToYUY2Variant2,
     ConvertYCbCr420ToYUY2Variant2, ConvertYCbCr420ToYUY2Variant1, ConvertYCbCr420ToYUY2Variant3},
    {ConvertYCbCr422ToYUY2Scalar, ConvertYCbCr422ToYUY2Variant1, ConvertYCbCr422ToYUY2Variant2,
     ConvertYCbCr422ToYUY2Variant2, ConvertYCbCr422ToYUY2Variant3, ConvertYCbCr422ToYUY2Variant4},
    {ConvertYUY2ToYCbCr422Scalar, ConvertYUY2ToYCbCr422Variant1, ConvertYUY2ToYCbCr422Variant2,
     ConvertYUY2ToYCbCr422Variant2, ConvertYUY2ToYCbCr422Variant3, ConvertYUY2ToYCbCr422Variant4},
#else
    PX_EVERY_LEVEL(ConvertYCbCr420ToYUY2Scalar),
    PX_EVERY_LEVEL(ConvertYCbCr422ToYUY2Scalar),
    PX_EVERY_LEVEL(ConvertYUY2ToYCbCr422Scalar),
#endif
    {ConvertYCbCr420ToBGR24Variant1, ConvertYCbCr420ToBGR24Variant1, ConvertYCbCr420ToBGR24Variant2,
     ConvertYCbCr420ToBGR24Variant2, ConvertYCbCr420ToBGR24Variant3,
     ConvertYCbCr420ToBGR24Variant4},
#if PARVENIX_HAVE_X86_KERNELS
    {ConvertYUY2ToYCbCr420Scalar, ConvertYUY2ToYCbCr420Variant1, ConvertYUY2ToYCbCr420Variant2,
     ConvertYUY2ToYCbCr420Variant2, ConvertYUY2ToYCbCr420Variant3, ConvertYUY2ToYCbCr420Variant4},
    {ConvertYUY2ToBGRA32Scalar, ConvertYUY2ToBGRA32Variant1, ConvertYUY2ToBGRA32Variant2,
     ConvertYUY2ToBGRA32Variant2, ConvertYUY2ToBGRA32Variant3, ConvertYUY2ToBGRA32Variant4},
    {ConvertYUY2ToBGR24Scalar, ConvertYUY2ToBGR24Variant1, ConvertYUY2ToBGR24Variant2,
     ConvertYUY2ToBGR24Variant2, ConvertYUY2ToBGR24Variant3, ConvertYUY2ToBGR24Variant4},
#else
    PX_EVERY_LEVEL(ConvertYUY2ToYCbCr420Scalar),
    PX_EVERY_LEVEL(ConvertYUY2ToBGRA32Scalar),
    PX_EVERY_LEVEL(ConvertYUY2ToBGR24Scalar),
#endif
};

#undef PX_EVERY_LEVEL
