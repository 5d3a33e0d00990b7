// Row kernel of YUY2 to BGR24 for levels 2 and 3, compiled for SSSE3.
#include "colour_conversion/YUY2ToBGR24.h"
#include "colour_conversion/YUY2ToBGR24Vector.h"

void YUY2ToBGR24Row_SSSE3(const uint8_t* source, uint8_t* destination, int32_t width) {
  ConvertBgr24Row(source, destination, width);
}
