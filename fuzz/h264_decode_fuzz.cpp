// libFuzzer target: damaged H.264 access units through the type-1 decoder.
//
// Input: one configuration byte, then access units, each as a 2-byte
// little-endian length and its bytes (the last one may be cut short).
// Configuration bits 0-1: output format (I420, YUY2, BGR24, RGB555, which
// fails every frame); bits 2-3: the size the decoder is opened for (64x48,
// 176x144, 96x64, 32x32); bit 4: the flip flag.
//
// The output buffer is exactly one picture long, so that any write past it is
// caught; every byte of a written picture is read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "parvenix.h"

// A stream may declare pictures far larger than the decoder was opened for.
// Allocations above 64 MB fail instead of ending the run, which keeps a
// run's memory bounded; the decoder must then simply return false.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

namespace {

constexpr int32_t kFormats[4] = {PX_PIXEL_I420, PX_PIXEL_YUY2, PX_PIXEL_BGR24, PX_PIXEL_RGB555};
constexpr int32_t kSizes[4][2] = {{64, 48}, {176, 144}, {96, 64}, {32, 32}};
constexpr int kMaxUnits = 24;

size_t PictureBytes(int32_t width, int32_t height, int32_t format) {
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  switch (format) {
    case PX_PIXEL_I420: return w * h + 2 * (w / 2) * (h / 2);
    case PX_PIXEL_YUY2: return 2 * w * h;
    case PX_PIXEL_BGR24: return 3 * w * h;
    default: return 16;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Refused pictures of other formats each add a line; keep the log small.
  std::remove("ExceptionLog.txt");
  const uint8_t config = data[0];
  const int32_t format = kFormats[config & 3];
  const int32_t width = kSizes[(config >> 2) & 3][0];
  const int32_t height = kSizes[(config >> 2) & 3][1];
  const bool flip = (config & 0x10) != 0;

  void* decoder = PX_CreateObject(PX_CODEC_H264_DECODER, 0);
  if (decoder == nullptr) return 0;
  if (!PX_Decoder_InitDecoder(decoder, PX_CODEC_H264_DECODER, width, height, format)) {
    PX_DestroyObject(decoder, PX_CODEC_H264_DECODER);
    return 0;
  }
  std::vector<uint8_t> output(PictureBytes(width, height, format));
  size_t at = 1;
  unsigned checksum = 0;
  for (int unit = 0; unit < kMaxUnits && at + 2 <= size; ++unit) {
    size_t length = data[at] | (static_cast<size_t>(data[at + 1]) << 8);
    at += 2;
    if (length > size - at) length = size - at;
    // Each unit in a heap block of its own length, so a read past it is caught.
    std::vector<uint8_t> frame(data + at, data + at + length);
    at += length;
    if (PX_Decoder_DecodeVideoFrame(decoder, PX_CODEC_H264_DECODER,
                                    frame.empty() ? output.data() : frame.data(),
                                    static_cast<int32_t>(length), output.data(), flip,
                                    static_cast<int32_t>(config >> 5))) {
      for (uint8_t byte : output) checksum += byte;
    }
  }
  PX_Decoder_ExitDecoder(decoder, PX_CODEC_H264_DECODER);
  PX_DestroyObject(decoder, PX_CODEC_H264_DECODER);
  // Keeps the reads of the output from being optimised away.
  volatile unsigned sink = checksum;
  (void)sink;
  return 0;
}
