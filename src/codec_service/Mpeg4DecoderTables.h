// The MPEG-4 decoder's two fixed tables: XviD's general flags for a
// post-processing level, and how each output pixel format is written.
#ifndef PARVENIX_CODEC_SERVICE_MPEG4_DECODER_TABLES_H
#define PARVENIX_CODEC_SERVICE_MPEG4_DECODER_TABLES_H

#include <cstdint>

// XviD's general decode flags for a post-processing level: 0 and 1 none,
// 2 to 4 luma deblocking, every other value luma and chroma deblocking.
int32_t Mpeg4PostprocessingFlags(int32_t level);

// How XviD writes one picture of an output pixel format.
struct Mpeg4OutputPicture {
  int32_t colour_space;  // XVID_CSP_* without the flip bit
  int64_t stride;        // bytes per row (the luma row for I420)
  int64_t bytes;         // bytes of one picture as the host receives it
};

// Fills `picture` for `pixel_format` (0 RGB 5-5-5, 1 BGR24, 2 YUY2, 4 I420)
// at `width` x `height`; false for any other format or a negative dimension.
// Stride and byte count are computed in 64 bits (a BGR24 count beyond 64 bits
// is given as INT64_MAX), so no size overflows.
bool Mpeg4OutputFor(int32_t pixel_format, int32_t width, int32_t height,
                    Mpeg4OutputPicture* picture);

#endif
