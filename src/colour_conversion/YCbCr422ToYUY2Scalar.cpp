/*
 * Interleaves three byte planes into 4-byte groups, copying samples without any arithmetic on
 * them. The argument check comes first and a failed status ends the call with nothing written.
 * After that each row goes through the pair loop, which the SSE2 kernel also calls for the pairs
 * its blocks leave over.
 */
#include "colour_conversion/YCbCr422ToYUY2Scalar.h"

#include <cstddef>

ConvertStatus CheckYCbCr422ToYUY2Arguments(const uint8_t* const planes[3], const int32_t steps[3],
                                           const uint8_t* destination, int32_t width,
                                           int32_t height) {
  if (planes == nullptr || destination == nullptr) return StatusNullPointer;
  // The step array is refused with the planes rather than read.
  if (planes[0] == nullptr || planes[1] == nullptr || planes[2] == nullptr || steps == nullptr) {
    return StatusNullPointer;
  }
  // Width 1 holds no whole pair and is refused; width 3 passes and yields one pair.
  if (width < 2 || height < 1) return StatusBadSize;
  return StatusOk;
}

// Pair k = 3 reads luma bytes 6 and 7 and chroma byte 3 of each plane, and fills destination bytes
// 12 to 15. An empty range writes nothing, so vector rows can call this even when no pairs remain.
void ConvertYCbCr422ToYUY2Pairs(const uint8_t* luma, const uint8_t* chroma_byte1,
                                const uint8_t* chroma_byte3, uint8_t* destination,
                                int32_t first_pair, int32_t end_pair) {
  for (int32_t k = first_pair; k < end_pair; ++k) {
    destination[4 * k + 0] = luma[2 * k];
    destination[4 * k + 1] = chroma_byte1[k];
    destination[4 * k + 2] = luma[2 * k + 1];
    destination[4 * k + 3] = chroma_byte3[k];
  }
}

ConvertStatus ConvertYCbCr422ToYUY2Scalar(const uint8_t* const planes[3], const int32_t steps[3],
                                          uint8_t* destination, int32_t destination_step,
                                          int32_t width, int32_t height) {
  const ConvertStatus status =
      CheckYCbCr422ToYUY2Arguments(planes, steps, destination, width, height);
  if (status != StatusOk) return status;
  // An odd last pixel is left alone; offsets in pointer width.
  const int32_t pairs = width / 2;
  for (ptrdiff_t y = 0; y < height; ++y) {
    ConvertYCbCr422ToYUY2Pairs(planes[0] + y * steps[0], planes[1] + y * steps[1],
                               planes[2] + y * steps[2], destination + y * destination_step, 0,
                               pairs);
  }
  return StatusOk;
}
