/*
 * Turns a planar picture with chroma halved in both directions into packed 24-bit pixels, two rows
 * at a time. Each variant fixes its row kernels as template arguments, and the shared templates
 * check the arguments, walk the row pairs with one kernel and report an odd size last. A refused
 * call therefore writes nothing, while an odd-sized one still has its even part converted. Nothing
 * is stored between calls; the 32-bit x86 build of the first variant also reads CpuDispatchLevel.
 */
#include "colour_conversion/YCbCr420ToBGR24.h"

#include <cstddef>

#include "colour_conversion/YCbCr420ToBGR24Rows.h"

namespace {

// The remainder is 0 for negative multiples too, so a bottom-up step of -32 qualifies while -24
// does not.
bool MultipleOf16(intptr_t v) { return v % 16 == 0; }

// The argument checks that every variant makes first, in this order; StatusOk
// when the call can go on. A null plane with no pixels is a bad size, and a
// null step array is refused with the planes rather than read.
ConvertStatus CheckArguments(const uint8_t* const planes[3], const int32_t steps[3],
                             const uint8_t* destination, int32_t width, int32_t height) {
  if (planes == nullptr || destination == nullptr) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusBadSize;
  // The array pointer is known to be non-null by now, so its elements can be read. The step values
  // are not examined, and an odd size passes, because SizeStatus reports it after the conversion.
  if (planes[0] == nullptr || planes[1] == nullptr || planes[2] == nullptr || steps == nullptr)
    return StatusNullPointer;
  return StatusOk;
}

// Whether the aligned kernel serves the call (levels 2 to 5).
bool AlignedLayout(const uint8_t* const planes[3], const int32_t steps[3],
                   const uint8_t* destination, int32_t destination_step) {
  // Row n starts at the base plus n times the step, so multiples of 16 in both keep each row start
  // aligned. A base of 0x1000 with a step of 24 fails, since the next row would start at 0x1018.
  // The chroma steps count even for a single row pair, which never advances by them.
  return MultipleOf16(reinterpret_cast<intptr_t>(planes[0])) &&
         MultipleOf16(reinterpret_cast<intptr_t>(planes[1])) &&
         MultipleOf16(reinterpret_cast<intptr_t>(planes[2])) &&
         MultipleOf16(reinterpret_cast<intptr_t>(destination)) && MultipleOf16(steps[0]) &&
         MultipleOf16(steps[1]) && MultipleOf16(steps[2]) && MultipleOf16(destination_step);
}

// A 5 by 3 picture gets StatusOddSize after two pixel pairs of one row pair are converted; its
// fifth column and third row are not part of what the kernel is asked for.
ConvertStatus SizeStatus(int32_t width, int32_t height) {
  return (width % 2 != 0 || height % 2 != 0) ? StatusOddSize : StatusOk;
}

// Every row pair, top first. The kernel is a template argument so that the
// calls are direct ones.
template <Bgr24RowPairFunction& kKernel>
void WalkRowPairs(const uint8_t* const planes[3], const int32_t steps[3], uint8_t* destination,
                  int32_t destination_step, int32_t width, int32_t height) {
  // Offsets in pointer width: 2i times a step can pass the 32-bit range.
  const ptrdiff_t y_step = steps[0];
  const ptrdiff_t cb_step = steps[1];
  const ptrdiff_t cr_step = steps[2];
  const ptrdiff_t out_step = destination_step;
  // A width of 1 gives 0 pairs, and the kernel is still called for each row pair.
  const int32_t pairs = width / 2;
  for (int32_t i = 0; i < height / 2; ++i) {
    // 2 * i stays below `height` and so fits 32 bits; the product with the step is formed in
    // ptrdiff_t. With height 4 and a luma step of 64, i = 1 gives luma rows at offsets 128 and
    // 192, which share chroma row 1.
    const uint8_t* y = planes[0] + 2 * i * y_step;
    uint8_t* out = destination + 2 * i * out_step;
    kKernel(y, y + y_step, planes[1] + i * cb_step, planes[2] + i * cr_step, out, out + out_step,
            pairs);
  }
}

// Levels 0 and 1: the general kernel only.
template <Bgr24RowPairFunction& kGeneral>
ConvertStatus ConvertGeneral(const uint8_t* const planes[3], const int32_t steps[3],
                             uint8_t* destination, int32_t destination_step, int32_t width,
                             int32_t height) {
  const ConvertStatus status = CheckArguments(planes, steps, destination, width, height);
  // Leaving here keeps the destination untouched and the null planes unread.
  if (status != StatusOk) return status;
  WalkRowPairs<kGeneral>(planes, steps, destination, destination_step, width, height);
  return SizeStatus(width, height);
}

// Levels 2 to 5: one kernel for the whole call, by the alignment test.
template <Bgr24RowPairFunction& kGeneral, Bgr24RowPairFunction& kAligned>
ConvertStatus ConvertChoosing(const uint8_t* const planes[3], const int32_t steps[3],
                              uint8_t* destination, int32_t destination_step, int32_t width,
                              int32_t height) {
  const ConvertStatus status = CheckArguments(planes, steps, destination, width, height);
  if (status != StatusOk) return status;
  // One test serves the whole call, because aligned steps carry the alignment of the first row to
  // the later ones.
  if (AlignedLayout(planes, steps, destination, destination_step))
    WalkRowPairs<kAligned>(planes, steps, destination, destination_step, width, height);
  else
    WalkRowPairs<kGeneral>(planes, steps, destination, destination_step, width, height);
  return SizeStatus(width, height);
}

}  // namespace

#if PARVENIX_HAVE_X86_KERNELS

ConvertStatus ConvertYCbCr420ToBGR24Variant1(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
#if !defined(__x86_64__)
  // A 32-bit processor may lack SSE2, which level 0 stands for.
  if (CpuDispatchLevel == 0)
    return ConvertGeneral<YCbCr420ToBGR24Row_C>(planes, steps, destination, destination_step,
                                                 width, height);
#endif
  // On x86-64 this also serves level 0, since SSE2 is part of that architecture and needs no test.
  return ConvertGeneral<YCbCr420ToBGR24Row_SSE2>(planes, steps, destination, destination_step,
                                                 width, height);
}

// No feature test is made here: the caller must have established SSSE3, as the rules for levels 2
// and 3 in LevelForFeatureMask do.
ConvertStatus ConvertYCbCr420ToBGR24Variant2(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  return ConvertChoosing<YCbCr420ToBGR24Row_SSSE3, YCbCr420ToBGR24AlignedRow_SSSE3>(
      planes, steps, destination, destination_step, width, height);
}

// SSE4.1 is likewise taken for granted; the rule for level 4 tests that bit.
ConvertStatus ConvertYCbCr420ToBGR24Variant3(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  return ConvertChoosing<YCbCr420ToBGR24Row_SSE41, YCbCr420ToBGR24AlignedRow_SSE41>(
      planes, steps, destination, destination_step, width, height);
}

// The layout test is for 16 bytes here as well, so the aligned AVX kernel cannot count on 32-byte
// alignment. AVX also needs the operating system to save the YMM state, which level 5 requires
// through CpuFeatureAvxUsable.
ConvertStatus ConvertYCbCr420ToBGR24Variant4(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  return ConvertChoosing<YCbCr420ToBGR24Row_AVX, YCbCr420ToBGR24AlignedRow_AVX>(
      planes, steps, destination, destination_step, width, height);
}

#else

// Without x86 kernels every variant runs the same byte rules in plain C++.
ConvertStatus ConvertYCbCr420ToBGR24Variant1(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  // Neither the level nor the alignment is consulted on this path.
  return ConvertGeneral<YCbCr420ToBGR24Row_C>(planes, steps, destination, destination_step,
                                                 width, height);
}

ConvertStatus ConvertYCbCr420ToBGR24Variant2(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  return ConvertChoosing<YCbCr420ToBGR24Row_C, YCbCr420ToBGR24AlignedRow_C>(
      planes, steps, destination, destination_step, width, height);
}

ConvertStatus ConvertYCbCr420ToBGR24Variant3(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  // Forwarding keeps the checks, the alignment choice and the returned status the same as in the
  // second variant.
  return ConvertYCbCr420ToBGR24Variant2(planes, steps, destination, destination_step, width,
                                        height);
}

ConvertStatus ConvertYCbCr420ToBGR24Variant4(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height) {
  return ConvertYCbCr420ToBGR24Variant2(planes, steps, destination, destination_step, width,
                                        height);
}

#endif
