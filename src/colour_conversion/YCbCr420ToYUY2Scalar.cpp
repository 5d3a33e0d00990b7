/*
 * Turns planar 4:2:0 pictures into packed YUY2 one byte at a time. The whole-picture conversion
 * checks its arguments first, then walks the picture two rows at a time and hands each row pair to
 * the pair loop. That loop takes a range of pixel pairs instead of a width, so that the vector
 * kernels can call it for the columns their blocks leave over. Nothing is kept between calls.
 */
#include "colour_conversion/YCbCr420ToYUY2Scalar.h"

#include <cstddef>

ConvertStatus CheckYCbCr420ToYUY2Arguments(const uint8_t* const planes[3], const int32_t steps[3],
                                           const uint8_t* destination, int32_t width,
                                           int32_t height) {
  // The arrays themselves are checked too: a missing one cannot be read.
  if (planes == nullptr || steps == nullptr) return StatusNullPointer;
  // Reached once both arrays are known to exist, since reading their elements comes before the
  // size check.
  if (planes[0] == nullptr || planes[1] == nullptr || planes[2] == nullptr ||
      destination == nullptr) {
    return StatusNullPointer;
  }
  // From 2 upwards both halvings in the conversion give at least 1, so a call that passes writes
  // something.
  if (width < 2 || height < 2) return StatusBadSize;
  return StatusOk;
}

void ConvertYCbCr420ToYUY2Pairs(const uint8_t* luma0, const uint8_t* luma1,
                                const uint8_t* chroma_byte3, const uint8_t* chroma_byte1,
                                uint8_t* destination0, uint8_t* destination1, int32_t first_pair,
                                int32_t end_pair) {
  // An empty range writes nothing, which is what a kernel passes when its blocks end exactly at
  // the width. For k = 3 the loop reads luma 6 and 7 and chroma 3, and writes bytes 12 to 15 of
  // both rows.
  for (int32_t k = first_pair; k < end_pair; ++k) {
    const uint8_t byte1 = chroma_byte1[k];
    const uint8_t byte3 = chroma_byte3[k];
    destination0[4 * k + 0] = luma0[2 * k];
    destination0[4 * k + 1] = byte1;
    destination0[4 * k + 2] = luma0[2 * k + 1];
    destination0[4 * k + 3] = byte3;
    destination1[4 * k + 0] = luma1[2 * k];
    destination1[4 * k + 1] = byte1;
    destination1[4 * k + 2] = luma1[2 * k + 1];
    destination1[4 * k + 3] = byte3;
  }
}

ConvertStatus ConvertYCbCr420ToYUY2Scalar(const uint8_t* const planes[3], const int32_t steps[3],
                                          uint8_t* destination, int32_t destination_step,
                                          int32_t width, int32_t height) {
  const ConvertStatus status =
      CheckYCbCr420ToYUY2Arguments(planes, steps, destination, width, height);
  if (status != StatusOk) return status;
  // An odd last column or row is left alone.
  const int32_t pairs = width / 2;
  const int32_t row_pairs = height / 2;
  for (int32_t i = 0; i < row_pairs; ++i) {
    // Widened before the multiplication, so that a large picture's offset is not computed in 32
    // bits. With height 5 the last i is 1, which covers rows 2 and 3.
    const uint8_t* luma0 = planes[0] + static_cast<ptrdiff_t>(2 * i) * steps[0];
    uint8_t* destination0 = destination + static_cast<ptrdiff_t>(2 * i) * destination_step;
    ConvertYCbCr420ToYUY2Pairs(luma0, luma0 + steps[0],
                               planes[1] + static_cast<ptrdiff_t>(i) * steps[1],
                               planes[2] + static_cast<ptrdiff_t>(i) * steps[2], destination0,
                               destination0 + destination_step, 0, pairs);
  }
  return StatusOk;
}
