#include "colour_conversion/YCbCr420ToBGR24.h"

#include <cstddef>

#include "colour_conversion/YCbCr420ToBGR24Rows.h"

namespace {

bool MultipleOf16(intptr_t v) { return v % 16 == 0; }

// The part every variant shares: the argument checks, the one kernel choice
// for the whole call and the walk over the row pairs. `aligned` is null at
// the levels that have the general kernel only.
ConvertStatus ConvertRowPairs(const uint8_t* const planes[3], const int32_t steps[3],
                              uint8_t* destination, int32_t destination_step, int32_t width,
                              int32_t height, Bgr24RowPairKernel general,
                              Bgr24RowPairKernel aligned) {
  if (planes == nullptr || destination == nullptr) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusBadSize;
  // The size test comes first, so a null plane with no pixels is a bad size.
  // A null step array is refused with the planes rather than read.
  if (planes[0] == nullptr || planes[1] == nullptr || planes[2] == nullptr || steps == nullptr)
    return StatusNullPointer;

  Bgr24RowPairKernel kernel = general;
  if (aligned != nullptr && MultipleOf16(reinterpret_cast<intptr_t>(planes[0])) &&
      MultipleOf16(reinterpret_cast<intptr_t>(planes[1])) &&
      MultipleOf16(reinterpret_cast<intptr_t>(planes[2])) &&
      MultipleOf16(reinterpret_cast<intptr_t>(destination)) && MultipleOf16(steps[0]) &&
      MultipleOf16(steps[1]) && MultipleOf16(steps[2]) && MultipleOf16(destination_step))
    kernel = aligned;

  // Offsets in pointer width: 2i times a step can pass the 32-bit range.
  const ptrdiff_t y_step = steps[0];
  const ptrdiff_t cb_step = steps[1];
  const ptrdiff_t cr_step = steps[2];
  const ptrdiff_t out_step = destination_step;
  const int32_t pairs = width / 2;
  for (int32_t i = 0; i < height / 2; ++i) {
    const uint8_t* y = planes[0] + 2 * i * y_step;
    uint8_t* out = destination + 2 * i * out_step;
    kernel(y, y + y_step, planes[1] + i * cb_step, planes[2] + i * cr_step, out, out + out_step,
           pairs);
  }
  return (width % 2 != 0 || height % 2 != 0) ? StatusOddSize : StatusOk;
}

}  // namespace

#if PARVENIX_HAVE_X86_KERNELS

ConvertStatus ConvertYCbCr420ToBGR24Variant1(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
#if !defined(__x86_64__)
  // A 32-bit processor may lack SSE2, which level 0 stands for.
  if (CpuDispatchLevel == 0)
    return ConvertRowPairs(planes, steps, destination, destination_step, width, height,
                           YCbCr420ToBGR24Row_C, nullptr);
#endif
  return ConvertRowPairs(planes, steps, destination, destination_step, width, height,
                         YCbCr420ToBGR24Row_SSE2, nullptr);
}

ConvertStatus ConvertYCbCr420ToBGR24Variant2(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  return ConvertRowPairs(planes, steps, destination, destination_step, width, height,
                         YCbCr420ToBGR24Row_SSSE3, YCbCr420ToBGR24AlignedRow_SSSE3);
}

ConvertStatus ConvertYCbCr420ToBGR24Variant3(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  return ConvertRowPairs(planes, steps, destination, destination_step, width, height,
                         YCbCr420ToBGR24Row_SSE41, YCbCr420ToBGR24AlignedRow_SSE41);
}

ConvertStatus ConvertYCbCr420ToBGR24Variant4(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  return ConvertRowPairs(planes, steps, destination, destination_step, width, height,
                         YCbCr420ToBGR24Row_AVX, YCbCr420ToBGR24AlignedRow_AVX);
}

#else

// Without x86 kernels every variant runs the same byte rules in plain C++.
ConvertStatus ConvertYCbCr420ToBGR24Variant1(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  return ConvertRowPairs(planes, steps, destination, destination_step, width, height,
                         YCbCr420ToBGR24Row_C, nullptr);
}

#define PX_SCALAR_ALIGNED_VARIANT(name)                                                         \
  ConvertStatus name(const uint8_t* const planes[3], const int32_t steps[3],                    \
                     uint8_t* destination, int32_t destination_step, int32_t width,             \
                     int32_t height) {                                                          \
    return ConvertRowPairs(planes, steps, destination, destination_step, width, height,         \
                           YCbCr420ToBGR24Row_C, YCbCr420ToBGR24AlignedRow_C);                  \
  }
PX_SCALAR_ALIGNED_VARIANT(ConvertYCbCr420ToBGR24Variant2)
PX_SCALAR_ALIGNED_VARIANT(ConvertYCbCr420ToBGR24Variant3)
PX_SCALAR_ALIGNED_VARIANT(ConvertYCbCr420ToBGR24Variant4)
#undef PX_SCALAR_ALIGNED_VARIANT

#endif
