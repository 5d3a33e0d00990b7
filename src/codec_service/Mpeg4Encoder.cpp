// Stub until the XviD encoder adapter lands.
#include "codec_service/Mpeg4Encoder.h"

Mpeg4Encoder::Mpeg4Encoder() = default;
Mpeg4Encoder::~Mpeg4Encoder() = default;

bool Mpeg4Encoder::InitEncoder(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return false;
}

void Mpeg4Encoder::ExitEncoder() {}

bool Mpeg4Encoder::EncodeVF(const void*, const void*, const void*, void*, int32_t*, bool*, bool,
                            bool, int32_t, int32_t, EncoderFlags) {
  return false;
}
