// Row kernel of YUY2 to BGRA32 for level 4, compiled for SSE4.1.
#include "colour_conversion/YUY2ToBGRA32.h"
#include "colour_conversion/YUY2ToBGRA32Vector.h"

void YUY2ToBGRA32Row_SSE41(const uint8_t* source, uint8_t* destination, int32_t width,
                           uint8_t alpha) {
  ConvertBgra32Row(source, destination, width, alpha);
}
