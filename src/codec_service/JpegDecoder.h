// JPEG stills decoded from memory through libjpeg, one decode at a time.
#ifndef PARVENIX_CODEC_SERVICE_JPEG_DECODER_H
#define PARVENIX_CODEC_SERVICE_JPEG_DECODER_H

#include <cstdint>

bool DecodeJPEGLocked(const void* data, int32_t length, int32_t pixel_format, void* output,
                      int32_t output_size, int32_t* width, int32_t* height, bool bottom_up,
                      bool fast);

#endif
