// Row kernel of YUY2 to BGRA32 for levels 0 and 1 (SSE2 only).
#include "colour_conversion/YUY2ToBGRA32.h"
#include "colour_conversion/YUY2ToBGRA32Vector.h"

void YUY2ToBGRA32Row_SSE2(const uint8_t* source, uint8_t* destination, int32_t width,
                          uint8_t alpha) {
  ConvertBgra32Row(source, destination, width, alpha);
}
