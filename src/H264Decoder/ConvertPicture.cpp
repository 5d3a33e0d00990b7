/*
 * Writes a planar 4:2:0 picture into one packed buffer. ConvertPicture chooses by destination
 * format: I420 lays the three planes end to end with CopyPlane, while YUY2 and BGR24 each pair up
 * plane and step arrays and hand the work to the colour conversion library. Nothing is kept
 * between calls, and the caller provides a destination large enough for the whole picture.
 */
#include "H264Decoder/ConvertPicture.h"

#include "Library/Tools.h"
#include "codec_service/EncoderFlags.h"
#include "colour_conversion/ColorConvert.h"

namespace {

// `rows` rows of `bytes` bytes from a plane of step `step`, packed at the
// destination; returns the byte after the last one written.
uint8_t* CopyPlane(uint8_t* destination, const uint8_t* plane, int32_t step, int32_t bytes,
                   int32_t rows) {
  for (int32_t row = 0; row < rows; ++row) {
    MemCopy(destination, plane, bytes);
    destination += bytes;
    // The step can exceed the row's bytes when rows are padded, so source and destination advance
    // separately: with 640 bytes and a step of 704, 64 bytes are skipped after each row.
    plane += step;
  }
  return destination;
}

// One chroma sample of 4:2:0 covers 2 x 2 pixels, so the packed conversions take only even sizes.
bool IsOdd(int32_t width, int32_t height) { return (width & 1) != 0 || (height & 1) != 0; }

}  // namespace

uint8_t* ConvertPicture(int32_t source_format, int32_t width, int32_t height,
                        const uint8_t* plane_y, const uint8_t* plane_u, const uint8_t* plane_v,
                        int32_t step_y, int32_t step_u, int32_t step_v,
                        int32_t destination_format, uint8_t* destination, bool flip) {
  // Null means refused before any write; DecodeVideoFrame turns it into false.
  if (source_format != kPixelI420) return nullptr;
  switch (destination_format) {
    case kPixelI420: {
      uint8_t* next = CopyPlane(destination, plane_y, step_y, width, height);
      // For 640 x 480 the Y plane takes 307,200 bytes, Cb follows with 320 x 240 = 76,800, and Cr
      // starts at byte 384,000.
      next = CopyPlane(next, plane_u, step_u, width / 2, height / 2);
      CopyPlane(next, plane_v, step_v, width / 2, height / 2);
      return destination;
    }
    case kPixelYuy2:
      return ConvertPictureToYUY2(width, height, plane_y, plane_u, plane_v, step_y, step_u,
                                  step_v, destination);
    case kPixelBgr24:
      return ConvertPictureToBGR24(width, height, plane_y, plane_u, plane_v, step_y, step_u,
                                   step_v, destination, flip);
    default:
      return nullptr;
  }
}

uint8_t* ConvertPictureToYUY2(int32_t width, int32_t height, const uint8_t* plane_y,
                              const uint8_t* plane_u, const uint8_t* plane_v, int32_t step_y,
                              int32_t step_u, int32_t step_v, uint8_t* destination) {
  if (IsOdd(width, height)) return destination;
  // The conversion puts its second plane at byte 3 of each group and its third
  // at byte 1: Cr then Cb gives Y0, Cb, Y1, Cr.
  const uint8_t* const planes[3] = {plane_y, plane_v, plane_u};
  // The steps must be swapped along with the planes, or each chroma plane would be walked with the
  // other's step.
  const int32_t steps[3] = {step_y, step_v, step_u};
  ConvertYCbCr420ToYUY2(planes, steps, destination, PixelBytes(width, kPixelYuy2), width,
                        height);
  return destination;
}

uint8_t* ConvertPictureToBGR24(int32_t width, int32_t height, const uint8_t* plane_y,
                               const uint8_t* plane_u, const uint8_t* plane_v, int32_t step_y,
                               int32_t step_u, int32_t step_v, uint8_t* destination,
                               bool /*flip*/) {
  if (IsOdd(width, height)) return destination;
  // Here the planes keep their natural order, unlike in the YUY2 conversion.
  const uint8_t* const planes[3] = {plane_y, plane_u, plane_v};
  const int32_t steps[3] = {step_y, step_u, step_v};
  ConvertYCbCr420ToBGR24(planes, steps, destination, PixelBytes(width, kPixelBgr24), width,
                         height);
  return destination;
}
