// One JPEG image from memory into packed 3-byte pixels, or only its size.
#ifndef PARVENIX_CODEC_SERVICE_JPEG_DECODE_IMAGE_H
#define PARVENIX_CODEC_SERVICE_JPEG_DECODE_IMAGE_H

#include <cstdint>

// Not reentrant: the caller makes sure that no two run at once (see
// DecodeJPEGLocked). Arguments and result as DecodeJPEGLocked.
bool DecodeJPEGImage(const void* data, int32_t length, int32_t pixel_format, void* output,
                     int32_t output_size, int32_t* width, int32_t* height, bool bottom_up,
                     bool fast);

#endif
