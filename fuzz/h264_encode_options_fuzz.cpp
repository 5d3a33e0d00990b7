// PX_Encoder_InitEncoder for H.264 (type 3) on hostile option texts.
//
// Input: one byte for the level (its value modulo 10, where 9 stands for a
// level out of range), one byte of settings, then the option text (up to the
// first zero byte or the end). Settings: bit 0 interlaced, bit 2 a bit rate,
// bits 3-4 the rate (a quality of 101, 50 or -5, or 300 kbit/s), bits 5-6
// the picture size (64x48, 32x32, 48x64, 16x16), bit 7 a forced key frame.
// x264 chooses no thread count of its own here, so each run stays on one
// core. An encoder that opens codes two pictures into a buffer of exactly
// PX_ENCODER_OUTPUT_BYTES, then closes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "parvenix.h"

namespace {

constexpr int32_t kRates[4] = {101, 50, -5, 300};
constexpr int32_t kSizes[4][2] = {{64, 48}, {32, 32}, {48, 64}, {16, 16}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // x264 reports every refused option on standard error; keep its lines out
  // of the fuzzer's log. Sanitizer reports do not go through this stream.
  if (FILE* null = std::fopen("/dev/null", "w")) stderr = null;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  const int32_t level = data[0] % 10 == 9 ? -1 : data[0] % 10;
  const uint8_t settings = data[1];
  const int32_t flags = settings & (PX_FLAG_INTERLACED | PX_FLAG_BITRATE);
  const int32_t rate = kRates[(settings >> 3) & 3];
  const int32_t width = kSizes[(settings >> 5) & 3][0];
  const int32_t height = kSizes[(settings >> 5) & 3][1];
  const bool force_key = (settings & 0x80) != 0;
  // A heap copy of exactly the text and its terminator, so a read past it is caught.
  const char* text = reinterpret_cast<const char*>(data + 2);
  std::vector<char> options(text, text + strnlen(text, size - 2));
  options.push_back('\0');

  void* encoder = PX_CreateObject(PX_CODEC_H264_ENCODER, 0);
  if (encoder == nullptr) return 0;
  if (PX_Encoder_InitEncoder(encoder, PX_CODEC_H264_ENCODER, width, height, PX_PIXEL_I420, rate,
                             25, level, flags, 1, 1, 25, 1, options.data())) {
    const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> y(luma), u(luma / 4), v(luma / 4);
    for (size_t i = 0; i < luma; ++i) y[i] = static_cast<uint8_t>(i * 7 + (i / width) * 3);
    for (size_t i = 0; i < luma / 4; ++i) u[i] = static_cast<uint8_t>(128 + i % 16);
    for (size_t i = 0; i < luma / 4; ++i) v[i] = static_cast<uint8_t>(128 - i % 16);
    std::vector<uint8_t> frame(PX_ENCODER_OUTPUT_BYTES(width, height));
    unsigned checksum = 0;
    for (int picture = 0; picture < 2; ++picture) {
      int32_t length = -1;
      bool key = false;
      if (PX_Encoder_EncodeVF(encoder, PX_CODEC_H264_ENCODER, y.data(), u.data(), v.data(),
                              frame.data(), &length, &key, force_key && picture == 1)) {
        if (length < 0 || static_cast<size_t>(length) > frame.size()) __builtin_trap();
        for (int32_t i = 0; i < length; ++i) checksum += frame[static_cast<size_t>(i)];
      }
      y[static_cast<size_t>(picture)] ^= 0x55;  // the second picture differs
    }
    volatile unsigned sink = checksum;
    (void)sink;
  }
  PX_Encoder_ExitEncoder(encoder, PX_CODEC_H264_ENCODER);
  PX_DestroyObject(encoder, PX_CODEC_H264_ENCODER);
  return 0;
}
