// Row kernel of YUY2 to BGR24 for level 4, compiled for SSE4.1.
#include "colour_conversion/YUY2ToBGR24.h"
#include "colour_conversion/YUY2ToBGR24Vector.h"

void YUY2ToBGR24Row_SSE41(const uint8_t* source, uint8_t* destination, int32_t width) {
  ConvertBgr24Row(source, destination, width);
}
