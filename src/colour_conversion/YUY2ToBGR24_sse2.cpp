// Row kernel of YUY2 to BGR24 for levels 0 and 1 (SSE2 only).
#include "colour_conversion/YUY2ToBGR24.h"
#include "colour_conversion/YUY2ToBGR24Vector.h"

void YUY2ToBGR24Row_SSE2(const uint8_t* source, uint8_t* destination, int32_t width) {
  ConvertBgr24Row(source, destination, width);
}
