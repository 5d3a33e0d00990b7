#include "codec_service/JpegDecoder.h"

#include <cstdlib>

#include "Library/OnceFlag.h"
#include "Library/SemaphoreLock.h"
#include "Library/StaticObject.h"
#include "codec_service/JpegDecodeImage.h"

namespace {

StaticObject<GSemaphore> jpeg_decoder_s("jpeg_decoder_s");
OnceFlag jpeg_decoder_s_built;

void DestroyJpegDecoderSemaphore() { jpeg_decoder_s.Destroy(); }

}  // namespace

GSemaphore& JpegDecoderSemaphore() {
  // Built once, complete before any thread takes it, and registered with the
  // at-exit list as it is built, after everything built at load.
  jpeg_decoder_s_built.Run([] {
    jpeg_decoder_s.Build("jpeg_decoder_s", true);
    std::atexit(DestroyJpegDecoderSemaphore);
  });
  return *jpeg_decoder_s;
}

bool DecodeJPEGLocked(const void* data, int32_t length, int32_t pixel_format, void* output,
                      int32_t output_size, int32_t* width, int32_t* height, bool bottom_up,
                      bool fast) {
  // The decode's recovery point is process-wide: decodes take turns.
  SemaphoreLock lock(&JpegDecoderSemaphore());
  return DecodeJPEGImage(data, length, pixel_format, output, output_size, width, height, bottom_up,
                         fast);
}
