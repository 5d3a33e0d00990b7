#include "codec_service/JpegDecoder.h"

#include "Library/SemaphoreLock.h"
#include "codec_service/JpegDecodeImage.h"

GSemaphore& JpegDecoderSemaphore() {
  // Built once, complete before any thread takes it, and registered with the
  // at-exit list as it is built.
  static GSemaphore semaphore("jpeg_decoder_s", true);
  return semaphore;
}

bool DecodeJPEGLocked(const void* data, int32_t length, int32_t pixel_format, void* output,
                      int32_t output_size, int32_t* width, int32_t* height, bool bottom_up,
                      bool fast) {
  // The decode's recovery point is process-wide: decodes take turns.
  SemaphoreLock lock(&JpegDecoderSemaphore());
  return DecodeJPEGImage(data, length, pixel_format, output, output_size, width, height, bottom_up,
                         fast);
}
