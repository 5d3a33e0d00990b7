// Stub until the dispatch and the conversion table land.
#include "colour_conversion/ColorConvert.h"

int32_t CpuDispatchLevel = 0;

ConvertStatus InitColorConvert() { return StatusOk; }

ConvertStatus ConvertYCbCr420ToYUY2(const uint8_t* const*, const int32_t*, uint8_t*, int32_t,
                                    int32_t, int32_t) {
  return StatusNullPointer;
}

ConvertStatus ConvertYCbCr420ToBGR24(const uint8_t* const*, const int32_t*, uint8_t*, int32_t,
                                     int32_t, int32_t) {
  return StatusNullPointer;
}
