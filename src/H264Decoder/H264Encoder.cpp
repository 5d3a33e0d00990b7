// Stub until the x264 adapter lands.
#include "H264Decoder/H264Encoder.h"

H264Encoder::H264Encoder() = default;
H264Encoder::~H264Encoder() = default;
bool H264Encoder::InitEncoder(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, EncoderFlags,
                              int32_t, int32_t, int32_t, int32_t, const char*) {
  return false;
}
void H264Encoder::ExitEncoder() {}
bool H264Encoder::EncodeVF(const void*, const void*, const void*, void*, int32_t*, bool*, bool) {
  return false;
}
