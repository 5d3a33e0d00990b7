/*
 * Converts pictures between I420 and the packed formats in floating point and makes clip pictures
 * in a chosen format. The functions share one set of format codes, and PictureBytes gives the size
 * that ConvertFromI420 allocates. Width and height must be even, because the chroma planes hold
 * width/2 by height/2 samples and an odd edge would index past a row.
 */
#include "support/PixelFormats.h"

#include <algorithm>
#include <cmath>

#include "clip.h"

namespace {

// Limits the value before the cast, which would otherwise wrap: 260 would become 4. Rounding is to
// the nearest, so 254.6 gives 255.
uint8_t Clamp255(double v) {
  return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, v))));
}

}  // namespace

size_t PictureBytes(int pixel_format, int width, int height) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  switch (pixel_format) {
    case 0:
    case 2:
      return 2 * pixels;
    case 1:
      return 3 * pixels;
    case 4:
      return px_clip_i420_bytes(width, height);
    default:
      return 0;
  }
}

std::vector<uint8_t> ConvertFromI420(const uint8_t* i420, int width, int height,
                                     int pixel_format) {
  std::vector<uint8_t> out(PictureBytes(pixel_format, width, height));
  const size_t w = static_cast<size_t>(width);
  const uint8_t* y_plane = i420;
  const uint8_t* u_plane = i420 + w * static_cast<size_t>(height);
  const uint8_t* v_plane = u_plane + (w / 2) * static_cast<size_t>(height / 2);
  if (pixel_format == 4) {
    std::copy(i420, i420 + out.size(), out.begin());
    return out;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * w + static_cast<size_t>(x);
      // Each 2x2 block of pixels shares one chroma sample: at width 8, the pixel x = 5, y = 3 has
      // luma index 29 and chroma index 6.
      const size_t chroma = static_cast<size_t>(y / 2) * (w / 2) + static_cast<size_t>(x / 2);
      const int luma = y_plane[at], cb = u_plane[chroma], cr = v_plane[chroma];
      if (pixel_format == 2) {
        out[2 * at] = static_cast<uint8_t>(luma);
        // Even pixels carry Cb and odd ones Cr, which gives the byte order Y, Cb, Y, Cr for a
        // pair.
        out[2 * at + 1] = static_cast<uint8_t>((x & 1) ? cr : cb);
        continue;
      }
      // Luma runs from 16 to 235: with both chroma values at 128, 16 gives black and 235 gives
      // 254.9, rounded to 255.
      const double c = 1.164 * (luma - 16);
      const uint8_t r = Clamp255(c + 1.596 * (cr - 128));
      const uint8_t g = Clamp255(c - 0.813 * (cr - 128) - 0.391 * (cb - 128));
      const uint8_t b = Clamp255(c + 2.018 * (cb - 128));
      if (pixel_format == 1) {
        out[3 * at] = b;
        out[3 * at + 1] = g;
        out[3 * at + 2] = r;
      } else {
        // 0RRRRRGG GGGBBBBB, little-endian.
        const int word = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        // Pure red makes the word 0x7C00, stored as 00 7C.
        out[2 * at] = static_cast<uint8_t>(word & 0xff);
        out[2 * at + 1] = static_cast<uint8_t>(word >> 8);
      }
    }
  }
  return out;
}

std::vector<uint8_t> ConvertToI420(const uint8_t* picture, int width, int height,
                                   int pixel_format) {
  const size_t w = static_cast<size_t>(width);
  std::vector<uint8_t> out(px_clip_i420_bytes(width, height));
  if (pixel_format == 4) {
    std::copy(picture, picture + out.size(), out.begin());
    return out;
  }
  uint8_t* y_plane = out.data();
  uint8_t* u_plane = y_plane + w * static_cast<size_t>(height);
  uint8_t* v_plane = u_plane + (w / 2) * static_cast<size_t>(height / 2);
  // Chroma is summed unrounded over each block and rounded once at the end, so no error builds up
  // from the single pixels.
  std::vector<double> cb_sum((w / 2) * static_cast<size_t>(height / 2));
  std::vector<double> cr_sum(cb_sum.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * w + static_cast<size_t>(x);
      const size_t chroma = static_cast<size_t>(y / 2) * (w / 2) + static_cast<size_t>(x / 2);
      double luma, cb, cr;
      if (pixel_format == 2) {
        // Each pixel pair carries one Cb, Cr: give it to both of its pixels.
        const size_t pair = at & ~static_cast<size_t>(1);
        // Pixel 5 belongs to the pair that starts at 4, so it reads Cb from byte 9 and Cr from
        // byte 11, as pixel 4 does.
        luma = picture[2 * at];
        cb = picture[2 * pair + 1];
        cr = picture[2 * pair + 3];
      } else {
        double r, g, b;
        if (pixel_format == 1) {
          b = picture[3 * at];
          g = picture[3 * at + 1];
          r = picture[3 * at + 2];
        } else {
          // Each five-bit field as the top five bits of a byte.
          const int word = picture[2 * at] | (picture[2 * at + 1] << 8);
          // The low three bits stay zero, so a full field of 31 becomes 248 and white comes out as
          // luma 229 instead of 235.
          r = ((word >> 10) & 31) << 3;
          g = ((word >> 5) & 31) << 3;
          b = (word & 31) << 3;
        }
        luma = 16.0 + 0.257 * r + 0.504 * g + 0.098 * b;
        // The weights of each chroma row add up to zero, so grey of any brightness gives 128.
        cb = 128.0 - 0.148 * r - 0.291 * g + 0.439 * b;
        cr = 128.0 + 0.439 * r - 0.368 * g - 0.071 * b;
      }
      y_plane[at] = Clamp255(luma);
      cb_sum[chroma] += cb;
      cr_sum[chroma] += cr;
    }
  }
  for (size_t i = 0; i < cb_sum.size(); ++i) {
    // Four pixels fed each sum. For YUY2 each pair's value went in twice, which leaves the mean of
    // two rows: 100 and 103 sum to 406 and give 101.5, rounded to 102.
    u_plane[i] = Clamp255(cb_sum[i] / 4.0);
    v_plane[i] = Clamp255(cr_sum[i] / 4.0);
  }
  return out;
}

std::vector<uint8_t> ClipPicture(int pixel_format, int width, int height, int index) {
  std::vector<uint8_t> i420(px_clip_i420_bytes(width, height));
  px_clip_frame_i420(i420.data(), width, height, index);
  // The clip is generated in I420, so this format needs no conversion.
  if (pixel_format == 4) return i420;
  return ConvertFromI420(i420.data(), width, height, pixel_format);
}

const char* PixelFormatName(int pixel_format) {
  switch (pixel_format) {
    case 0:
      return "RGB555";
    case 1:
      return "BGR24";
    case 2:
      return "YUY2";
    case 4:
      return "I420";
    default:
      return "unknown";
  }
}
