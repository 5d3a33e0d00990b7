// Round trips through our own MPEG-4 encoder and decoder, both through the
// exported functions: every output format, flipped and not, against the clip
// the stream was made from; the stream also decodes with ffmpeg alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Library/Tools.h"
#include "parvenix.h"
#include "support/Ffmpeg.h"
#include "support/Files.h"
#include "support/Mpeg4Frames.h"
#include "support/PixelFormats.h"
#include "support/Psnr.h"
#include "support/TempDir.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 24;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;
constexpr size_t kI420Bytes = kPixels * 3 / 2;

// Lowest PSNR per frame in dB less a margin (measured with XviD 1.3.7 and
// ffmpeg 5.1 in brackets): I420 and YUY2 against the clip, BGR24 and RGB 5-5-5
// (widened to 8 bits) against the clip shown in BT.601, and our I420 against
// ffmpeg's decode of the same stream (identical).
constexpr double kFloorI420 = 34.0;    // (37.0)
constexpr double kFloorYuy2 = 35.0;    // (38.0)
constexpr double kFloorBgr24 = 30.0;   // (33.1)
constexpr double kFloorRgb555 = 28.0;  // (31.0)
constexpr double kFloorAgainstFfmpeg = 50.0;

// The clip encoded once through PX_Encoder_*: quality 90, level 4, a key
// frame every 12 pictures, one frame per call.
const std::vector<std::vector<uint8_t>>& OurStream() {
  static const std::vector<std::vector<uint8_t>> frames = [] {
    std::vector<std::vector<uint8_t>> out;
    void* encoder = PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
    if (!PX_Encoder_InitEncoder(encoder, PX_CODEC_MPEG4_ENCODER, kWidth, kHeight, PX_PIXEL_I420,
                                90, 12, 4, 0, 1, 1, 25, 1, "")) {
      PX_DestroyObject(encoder, PX_CODEC_MPEG4_ENCODER);
      return out;
    }
    const std::vector<uint8_t> clip = ClipI420(kWidth, kHeight, kFrames);
    std::vector<uint8_t> frame(PX_ENCODER_OUTPUT_BYTES(kWidth, kHeight));
    for (int i = 0; i < kFrames; ++i) {
      int32_t length = 0;
      bool key = false;
      if (!PX_Encoder_EncodeVF(encoder, PX_CODEC_MPEG4_ENCODER, clip.data() + kI420Bytes * i,
                               nullptr, nullptr, frame.data(), &length, &key, false) ||
          length <= 0)
        break;
      out.emplace_back(frame.begin(), frame.begin() + length);
    }
    PX_Encoder_ExitEncoder(encoder, PX_CODEC_MPEG4_ENCODER);
    PX_DestroyObject(encoder, PX_CODEC_MPEG4_ENCODER);
    return out;
  }();
  return frames;
}

// The bytes of one decoded picture: the library's pixel-size table.
size_t PictureBytes(int32_t format) {
  return static_cast<size_t>(PixelBytes(static_cast<int32_t>(kPixels), format));
}

std::vector<std::vector<uint8_t>> DecodeAll(int32_t format, bool flip) {
  std::vector<std::vector<uint8_t>> pictures;
  void* decoder = PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0);
  if (PX_Decoder_InitDecoder(decoder, PX_CODEC_MPEG4_DECODER, kWidth, kHeight, format)) {
    for (const auto& frame : OurStream()) {
      std::vector<uint8_t> picture(PictureBytes(format));
      if (!PX_Decoder_DecodeVideoFrame(decoder, PX_CODEC_MPEG4_DECODER, frame.data(),
                                       static_cast<int32_t>(frame.size()), picture.data(), flip,
                                       0))
        break;
      pictures.push_back(std::move(picture));
    }
    PX_Decoder_ExitDecoder(decoder, PX_CODEC_MPEG4_DECODER);
  }
  PX_DestroyObject(decoder, PX_CODEC_MPEG4_DECODER);
  return pictures;
}

// The clip's picture as each format shows it; RGB 5-5-5 is compared as the
// B, G, R it stands for.
std::vector<uint8_t> Expected(const uint8_t* i420, int32_t format) {
  return ConvertFromI420(i420, kWidth, kHeight, format == PX_PIXEL_RGB555 ? PX_PIXEL_BGR24 : format);
}

std::vector<uint8_t> Shown(const std::vector<uint8_t>& picture, int32_t format) {
  if (format != PX_PIXEL_RGB555) return picture;
  std::vector<uint8_t> bgr(kPixels * 3);
  for (size_t i = 0; i < kPixels; ++i) {
    const int word = picture[2 * i] | picture[2 * i + 1] << 8;
    for (int c = 0; c < 3; ++c) {
      const int five = (word >> (5 * c)) & 31;
      bgr[3 * i + c] = static_cast<uint8_t>(five << 3 | five >> 2);
    }
  }
  return bgr;
}

// Row r of plane p (0 for the packed formats) and its length in bytes.
const uint8_t* Row(const std::vector<uint8_t>& picture, int32_t format, int plane, int r,
                   size_t* bytes) {
  if (format != PX_PIXEL_I420) {
    *bytes = PictureBytes(format) / kHeight;
    return picture.data() + *bytes * r;
  }
  *bytes = plane == 0 ? kWidth : kWidth / 2;
  const size_t start = plane == 0 ? 0 : kPixels + (plane - 1) * kPixels / 4;
  return picture.data() + start + *bytes * r;
}

class Mpeg4RoundTrip : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OurStream().size(), static_cast<size_t>(kFrames)); }
};

TEST_F(Mpeg4RoundTrip, EveryFormatFlippedAndNot) {
  const std::vector<uint8_t> clip = ClipI420(kWidth, kHeight, kFrames);
  const struct {
    int32_t format;
    double floor;
  } formats[] = {{PX_PIXEL_I420, kFloorI420},
                 {PX_PIXEL_YUY2, kFloorYuy2},
                 {PX_PIXEL_BGR24, kFloorBgr24},
                 {PX_PIXEL_RGB555, kFloorRgb555}};
  for (const auto& f : formats) {
    const auto upright = DecodeAll(f.format, false);
    const auto flipped = DecodeAll(f.format, true);
    ASSERT_EQ(upright.size(), static_cast<size_t>(kFrames)) << f.format;
    ASSERT_EQ(flipped.size(), upright.size()) << f.format;
    double lowest = INFINITY;
    for (int i = 0; i < kFrames; ++i) {
      const auto expected = Expected(clip.data() + kI420Bytes * i, f.format);
      const auto shown = Shown(upright[i], f.format);
      ASSERT_EQ(shown.size(), expected.size());
      const double psnr = Psnr(expected.data(), shown.data(), expected.size());
      EXPECT_GE(psnr, f.floor) << "format " << f.format << " frame " << i;
      lowest = std::min(lowest, psnr);
      // Flip gives the same rows in reverse order, plane by plane for I420.
      const int planes = f.format == PX_PIXEL_I420 ? 3 : 1;
      for (int p = 0; p < planes; ++p) {
        const int rows = p == 0 ? kHeight : kHeight / 2;
        for (int r = 0; r < rows; ++r) {
          size_t bytes = 0;
          const uint8_t* a = Row(upright[i], f.format, p, r, &bytes);
          const uint8_t* b = Row(flipped[i], f.format, p, rows - 1 - r, &bytes);
          ASSERT_EQ(std::memcmp(a, b, bytes), 0)
              << "format " << f.format << " frame " << i << " plane " << p << " row " << r;
        }
      }
    }
    std::printf("format %d: lowest PSNR %.2f dB\n", f.format, lowest);
  }
}

TEST_F(Mpeg4RoundTrip, FfmpegDecodesOurStreamAlike) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  TempDir dir;
  std::vector<uint8_t> stream;
  for (const auto& frame : OurStream()) stream.insert(stream.end(), frame.begin(), frame.end());
  WriteFileBytes(dir.File("ours.m4v"), stream);
  const auto theirs = FfmpegDecode(dir.File("ours.m4v"), "m4v", "yuv420p");
  ASSERT_EQ(theirs.size(), kI420Bytes * kFrames);
  const auto ours = DecodeAll(PX_PIXEL_I420, false);
  ASSERT_EQ(ours.size(), static_cast<size_t>(kFrames));
  double lowest = INFINITY;
  for (int i = 0; i < kFrames; ++i) {
    const double psnr = Psnr(theirs.data() + kI420Bytes * i, ours[i].data(), kI420Bytes);
    EXPECT_GE(psnr, kFloorAgainstFfmpeg) << "frame " << i;
    lowest = std::min(lowest, psnr);
  }
  std::printf("against ffmpeg: lowest PSNR %.2f dB\n", lowest);
}

}  // namespace
