// A decoded planar picture written into the host's buffer in its pixel format:
// I420 by row copies, YUY2 and BGR24 through the colour conversion library.
// Rows are packed at the width, top row first.
#ifndef PARVENIX_H264_DECODER_CONVERT_PICTURE_H
#define PARVENIX_H264_DECODER_CONVERT_PICTURE_H

#include <cstdint>

// The picture (`source_format` must be 4, I420) of width x height pixels,
// given by the starts and steps of its Y, Cb and Cr planes, written to
// `destination` in `destination_format` (4 I420, 2 YUY2, 1 BGR24). Returns the
// destination, or null when the formats are not served (nothing written).
// YUY2 and BGR24 write nothing for an odd width or height, and still return
// the destination. `flip` is not used: every format is written top row first.
uint8_t* ConvertPicture(int32_t source_format, int32_t width, int32_t height,
                        const uint8_t* plane_y, const uint8_t* plane_u, const uint8_t* plane_v,
                        int32_t step_y, int32_t step_u, int32_t step_v,
                        int32_t destination_format, uint8_t* destination, bool flip);

// Packed Y0, Cb, Y1, Cr rows of 2 x width bytes. Returns the destination.
uint8_t* ConvertPictureToYUY2(int32_t width, int32_t height, const uint8_t* plane_y,
                              const uint8_t* plane_u, const uint8_t* plane_v, int32_t step_y,
                              int32_t step_u, int32_t step_v, uint8_t* destination);

// Packed B, G, R rows of 3 x width bytes. Returns the destination.
uint8_t* ConvertPictureToBGR24(int32_t width, int32_t height, const uint8_t* plane_y,
                               const uint8_t* plane_u, const uint8_t* plane_v, int32_t step_y,
                               int32_t step_u, int32_t step_v, uint8_t* destination, bool flip);

#endif
