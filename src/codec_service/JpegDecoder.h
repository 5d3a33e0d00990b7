// JPEG stills decoded from memory through libjpeg, one decode at a time.
#ifndef PARVENIX_CODEC_SERVICE_JPEG_DECODER_H
#define PARVENIX_CODEC_SERVICE_JPEG_DECODER_H

#include <cstdint>

#include "Library/GSemaphore.h"

// Decodes the JPEG file of `length` bytes at `data` into `output` (3 bytes a
// pixel, rows packed, top row first or, with `bottom_up`, bottom row first):
// pixel format 1 gives B, G, R (greyscale: the grey value three times; an
// RGB-coded file its own order), 20 gives Y, Cb, Cr of a YCbCr file. `fast`
// takes the fast DCT without fancy upsampling or block smoothing. Width and
// height, when not null, receive the image size once the header is read. A
// null output only reports the size. False for another pixel format, null
// data, a negative length, a fatal error of the JPEG library, or an output
// smaller than the picture.
bool DecodeJPEGLocked(const void* data, int32_t length, int32_t pixel_format, void* output,
                      int32_t output_size, int32_t* width, int32_t* height, bool bottom_up,
                      bool fast);

// "jpeg_decoder_s", under which every decode runs: built free on first use,
// also when several threads get there at once, and destroyed at exit.
GSemaphore& JpegDecoderSemaphore();

#endif
