/*
 * Splits packed rows two at a time by plain byte copies, both rows giving luma and the upper one
 * alone giving chroma. The conversion checks its arguments, then runs the splitter over pairs 0 to
 * width / 2 of each row pair. The splitter takes a pair range so that the vector kernels can call
 * it for just the pairs their blocks leave over.
 */
#include "colour_conversion/YUY2ToYCbCr420Scalar.h"

#include <cstddef>

ConvertStatus CheckYUY2ToYCbCr420Arguments(const uint8_t* source, uint8_t* const planes[3],
                                           const int32_t steps[3], int32_t width, int32_t height) {
  // The array pointer has to be tested before its elements are read below.
  if (source == nullptr || planes == nullptr) return StatusNullPointer;
  // The step array is refused with the planes rather than read.
  if (planes[0] == nullptr || planes[1] == nullptr || planes[2] == nullptr || steps == nullptr) {
    return StatusNullPointer;
  }
  if (width < 2 || height < 2) return StatusBadSize;
  return StatusOk;
}

void SplitYuy2RowPairPairs(const uint8_t* upper, const uint8_t* lower, uint8_t* luma_upper,
                           uint8_t* luma_lower, uint8_t* byte1, uint8_t* byte3, int32_t first_pair,
                           int32_t end_pair) {
  // An empty range copies nothing, as when vector blocks have already covered the whole width.
  for (int32_t k = first_pair; k < end_pair; ++k) {
    luma_upper[2 * k] = upper[4 * k];
    luma_upper[2 * k + 1] = upper[4 * k + 2];
    luma_lower[2 * k] = lower[4 * k];
    luma_lower[2 * k + 1] = lower[4 * k + 2];
    // For k = 3 the group is bytes 12 to 15: 12 and 14 went to luma 6 and 7, 13 goes to byte1[3]
    // and 15 to byte3[3].
    byte1[k] = upper[4 * k + 1];
    byte3[k] = upper[4 * k + 3];
  }
}

ConvertStatus ConvertYUY2ToYCbCr420Scalar(const uint8_t* source, int32_t source_step,
                                          uint8_t* const planes[3], const int32_t steps[3],
                                          int32_t width, int32_t height) {
  const ConvertStatus status = CheckYUY2ToYCbCr420Arguments(source, planes, steps, width, height);
  if (status != StatusOk) return status;
  // An odd last pixel or row is neither read nor written; offsets in pointer width.
  const int32_t pairs = width / 2;
  for (ptrdiff_t i = 0; i < height / 2; ++i) {
    const uint8_t* upper = source + 2 * i * source_step;
    uint8_t* luma_upper = planes[0] + 2 * i * steps[0];
    // Luma moves down two rows per step of i but chroma only one, so i = 1 writes luma rows 2 and
    // 3 and chroma row 1.
    SplitYuy2RowPairPairs(upper, upper + source_step, luma_upper, luma_upper + steps[0],
                          planes[1] + i * steps[1], planes[2] + i * steps[2], 0, pairs);
  }
  return StatusOk;
}
