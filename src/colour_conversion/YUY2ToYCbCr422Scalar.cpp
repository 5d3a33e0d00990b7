/*
 * Splits each packed row into three planes by plain byte copies, one 4-byte group per pixel pair.
 * The conversion checks its arguments, then runs the splitter over all whole pairs of every row.
 * The general vector kernel calls the same splitter with a later first pair to finish a row.
 */
#include "colour_conversion/YUY2ToYCbCr422Scalar.h"

#include <cstddef>

ConvertStatus CheckYUY2ToYCbCr422Arguments(const uint8_t* source, uint8_t* const planes[3],
                                           const int32_t steps[3], int32_t width, int32_t height) {
  // Both arrays are tested before either is indexed.
  if (source == nullptr || planes == nullptr || steps == nullptr) return StatusNullPointer;
  if (planes[0] == nullptr || planes[1] == nullptr || planes[2] == nullptr) {
    return StatusNullPointer;
  }
  if (width < 2 || height < 1) return StatusBadSize;
  return StatusOk;
}

void SplitYuy2Pairs(const uint8_t* source, uint8_t* luma, uint8_t* byte1, uint8_t* byte3,
                    int32_t first_pair, int32_t end_pair) {
  // Indices count from the row's start, not from first_pair, so callers pass unshifted row
  // pointers: k = 5 reads bytes 20 to 23 and writes luma 10 and 11.
  for (int32_t k = first_pair; k < end_pair; ++k) {
    luma[2 * k] = source[4 * k];
    byte1[k] = source[4 * k + 1];
    luma[2 * k + 1] = source[4 * k + 2];
    byte3[k] = source[4 * k + 3];
  }
}

ConvertStatus ConvertYUY2ToYCbCr422Scalar(const uint8_t* source, int32_t source_step,
                                          uint8_t* const planes[3], const int32_t steps[3],
                                          int32_t width, int32_t height) {
  const ConvertStatus status = CheckYUY2ToYCbCr422Arguments(source, planes, steps, width, height);
  if (status != StatusOk) return status;
  // An odd last pixel is neither read nor written; offsets in pointer width.
  const int32_t pairs = width / 2;
  for (ptrdiff_t y = 0; y < height; ++y) {
    SplitYuy2Pairs(source + y * source_step, planes[0] + y * steps[0], planes[1] + y * steps[1],
                   planes[2] + y * steps[2], 0, pairs);
  }
  return StatusOk;
}
