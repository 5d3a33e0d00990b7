// The conversion table: seven conversion operations (rows A to G), each with
// one variant per processor level (columns 0 to 5), fixed when the library is
// built. A cell takes the arguments of its operation and returns its status.
#ifndef PARVENIX_COLOUR_CONVERSION_CONVERSION_TABLE_H
#define PARVENIX_COLOUR_CONVERSION_CONVERSION_TABLE_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/CpuLevel.h"

// Planar source (three planes and steps) to one packed destination.
using PlanarToPackedConversion = ConvertStatus (*)(const uint8_t* const planes[3],
                                                   const int32_t steps[3], uint8_t* destination,
                                                   int32_t destination_step, int32_t width,
                                                   int32_t height);
// One packed source to a planar destination.
using PackedToPlanarConversion = ConvertStatus (*)(const uint8_t* source, int32_t source_step,
                                                   uint8_t* const planes[3], const int32_t steps[3],
                                                   int32_t width, int32_t height);
// Packed to packed.
using PackedToPackedConversion = ConvertStatus (*)(const uint8_t* source, int32_t source_step,
                                                   uint8_t* destination, int32_t destination_step,
                                                   int32_t width, int32_t height);
// Packed to packed with a fourth byte for every pixel.
using PackedToPackedAlphaConversion = ConvertStatus (*)(const uint8_t* source, int32_t source_step,
                                                        uint8_t* destination,
                                                        int32_t destination_step, int32_t width,
                                                        int32_t height, uint8_t alpha);

struct ConversionTable {
  PlanarToPackedConversion ycbcr420_to_yuy2[ProcessorLevelCount];     // row A
  PlanarToPackedConversion ycbcr422_to_yuy2[ProcessorLevelCount];     // row B
  PackedToPlanarConversion yuy2_to_ycbcr422[ProcessorLevelCount];     // row C
  PlanarToPackedConversion ycbcr420_to_bgr24[ProcessorLevelCount];    // row D
  PackedToPlanarConversion yuy2_to_ycbcr420[ProcessorLevelCount];     // row E
  PackedToPackedAlphaConversion yuy2_to_bgra32[ProcessorLevelCount];  // row F
  PackedToPackedConversion yuy2_to_bgr24[ProcessorLevelCount];        // row G
};

extern const ConversionTable ColorConversionTable;

#endif
