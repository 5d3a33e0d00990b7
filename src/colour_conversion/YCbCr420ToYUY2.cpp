/*
 * Chooses, for one planar 4:2:0 to YUY2 call, between a streaming and a cached kernel of the same
 * instruction set. The choice rests on the steps, the height and the address bits, not on the
 * width. It reads planes and steps unguarded, so a variant must have its argument check pass
 * first. The variants exist only in builds with x86 kernels, while the choice itself compiles
 * everywhere.
 */
#include "colour_conversion/YCbCr420ToYUY2.h"

#include "colour_conversion/YCbCr420ToYUY2Scalar.h"

int32_t TakesStreamingKernel(const uint8_t* const planes[3], const int32_t steps[3],
                             const uint8_t* destination, int32_t destination_step, int32_t height) {
  // In 64 bits, so that a product past the 32-bit range stays what it is.
  const int64_t step_sum = static_cast<int64_t>(steps[0]) + steps[1] + steps[2] + destination_step;
  // The limit itself stays cached: steps 512, 256, 256 and 1024 sum to 2048, and 256 rows give
  // exactly 0x80000, while 257 rows exceed it. Negative steps lower the sum and so favour the
  // cached kernel.
  if (static_cast<int64_t>(height) * step_sum <= 0x80000) return 0;
  // A low bit set in any of the eight values survives the OR, so one test covers them all. The
  // casts keep the low bits of a negative step: -16 passes, -8 does not.
  const uintptr_t bits =
      reinterpret_cast<uintptr_t>(planes[0]) | reinterpret_cast<uintptr_t>(planes[1]) |
      reinterpret_cast<uintptr_t>(planes[2]) | reinterpret_cast<uintptr_t>(destination) |
      static_cast<uint32_t>(steps[0]) | static_cast<uint32_t>(steps[1]) |
      static_cast<uint32_t>(steps[2]) | static_cast<uint32_t>(destination_step);
  // The steps count as well as the addresses, because a step of 24 would put row 1 off a multiple
  // of 16 even from an aligned start.
  return (bits & 15u) == 0 ? 1 : 0;
}

#if PARVENIX_HAVE_X86_KERNELS

// Each variant checks the call, then hands the even part to one of its two
// kernels.
#define PX_YUY2_VARIANT(name, cached, streaming)                                                   \
  ConvertStatus name(const uint8_t* const planes[3], const int32_t steps[3], uint8_t* destination, \
                     int32_t destination_step, int32_t width, int32_t height) {                    \
    const ConvertStatus status =                                                                   \
        CheckYCbCr420ToYUY2Arguments(planes, steps, destination, width, height);                   \
    if (status != StatusOk) return status;                                                         \
    if (TakesStreamingKernel(planes, steps, destination, destination_step, height) != 0) {         \
      streaming(planes, steps, destination, destination_step, width & ~1, height & ~1);            \
    } else {                                                                                       \
      cached(planes, steps, destination, destination_step, width & ~1, height & ~1);               \
    }                                                                                              \
    return StatusOk;                                                                               \
  }

// The choice sees the full height, the kernel the even part: 641 x 257 is converted as 640 x 256,
// and the variant still returns StatusOk.
PX_YUY2_VARIANT(ConvertYCbCr420ToYUY2Variant1, YCbCr420ToYUY2Cached_SSE2,
                YCbCr420ToYUY2Streaming_SSE2)
PX_YUY2_VARIANT(ConvertYCbCr420ToYUY2Variant2, YCbCr420ToYUY2CachedPaired_SSE2,
                YCbCr420ToYUY2StreamingPaired_SSE2)
PX_YUY2_VARIANT(ConvertYCbCr420ToYUY2Variant3, YCbCr420ToYUY2Cached_AVX,
                YCbCr420ToYUY2Streaming_AVX)

#undef PX_YUY2_VARIANT

#endif
