// The generated clip in every input format that the MPEG-4 encoder takes.
#ifndef PARVENIX_TESTS_SUPPORT_PIXEL_FORMATS_H
#define PARVENIX_TESTS_SUPPORT_PIXEL_FORMATS_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes of one picture of `pixel_format` (0 RGB 5-5-5, 1 BGR24, 2 YUY2,
// 4 I420 as one block), rows packed at the width.
size_t PictureBytes(int pixel_format, int width, int height);

// Converts one I420 block into `pixel_format`: RGB through ITU-R BT.601
// limited range, YUY2 by repeating each chroma row; I420 is copied.
std::vector<uint8_t> ConvertFromI420(const uint8_t* i420, int width, int height,
                                     int pixel_format);

// Converts a picture of `pixel_format` back into one I420 block: RGB through
// ITU-R BT.601 limited range with each 2x2 block's chroma averaged, YUY2 with
// the chroma of each two rows averaged; I420 is copied. What an encoder
// taking this picture should see.
std::vector<uint8_t> ConvertToI420(const uint8_t* picture, int width, int height,
                                   int pixel_format);

// Picture `index` of the generated clip in `pixel_format`.
std::vector<uint8_t> ClipPicture(int pixel_format, int width, int height, int index);

// The name of a pixel format for test messages.
const char* PixelFormatName(int pixel_format);

#endif
