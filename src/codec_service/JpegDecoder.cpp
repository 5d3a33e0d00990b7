// Stub until the libjpeg decoder lands.
#include "codec_service/JpegDecoder.h"

bool DecodeJPEGLocked(const void*, int32_t, int32_t, void*, int32_t, int32_t*, int32_t*, bool,
                      bool) {
  return false;
}
