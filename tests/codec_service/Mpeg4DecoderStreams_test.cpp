// Real streams through the exported functions: ffmpeg's own MPEG-4 encoder
// and libxvid, one frame per call, in every output format, flipped and not,
// at every post-processing level, and frames that carry no picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Library/Tools.h"
#include "parvenix.h"
#include "support/Ffmpeg.h"
#include "support/Files.h"
#include "support/Mpeg4Frames.h"
#include "support/OpenMpeg4Decoder.h"
#include "support/PixelFormats.h"
#include "support/Psnr.h"
#include "support/TempDir.h"

namespace {

// Width and height are both even, so each I420 chroma plane is exactly a quarter of the luma
// plane: 76800 luma samples and 19200 in each of the two others.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 30;
// 320 * 240 * 3 / 2 = 115200 bytes. It is also the stride between pictures in the clip and in
// ffmpeg's decode, where picture i starts at kI420Bytes * i.
constexpr size_t kI420Bytes = kWidth * kHeight * 3 / 2;

// Lowest PSNR in dB measured per frame (ffmpeg 5.1, XviD 1.3.7) less a margin:
// against ffmpeg's decode of the same stream, and against the clip itself.
constexpr double kFloorAgainstFfmpeg = 50.0;  // measured 63.0 (mpeg4), identical (libxvid)
constexpr double kFloorAgainstClip = 36.0;    // measured 40.3 (mpeg4), 41.0 (libxvid)

// Both members stay empty when encoding fails, so tests check the sizes before they index into
// them.
struct TestStream {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> ffmpeg_i420;  // ffmpeg's decode of the whole stream
};

// The clip encoded once per program by each independent encoder.
const TestStream& StreamFrom(const std::string& codec, const std::string& options) {
  // References into a std::map survive later insertions, so a stream handed out earlier stays
  // valid when another codec or option string is added.
  static std::map<std::string, TestStream> streams;
  const std::string key = codec + " " + options;
  auto found = streams.find(key);
  if (found != streams.end()) return found->second;
  // The entry is made before the encoder runs. A failed encode therefore leaves an empty stream in
  // the map, and later calls with the same key get that one without trying again.
  TestStream& stream = streams[key];
  TempDir dir;
  const std::string m4v = dir.File("clip.m4v");
  if (FfmpegEncodeMpeg4(ClipI420(kWidth, kHeight, kFrames), kWidth, kHeight, codec, options,
                        m4v)) {
    stream.frames = SplitMpeg4Frames(ReadFileBytes(m4v));
    stream.ffmpeg_i420 = FfmpegDecode(m4v, "m4v", "yuv420p");
  }
  return stream;
}

// The bytes of one decoded picture: the library's pixel-size table.
size_t PictureBytes(int32_t format) {
  return static_cast<size_t>(PixelBytes(kWidth * kHeight, format));
}

// Every picture of `stream` decoded one frame per call in `format`.
std::vector<std::vector<uint8_t>> DecodeAll(const TestStream& stream, int32_t format,
                                            bool flip = false, int32_t postprocessing = 0) {
  // Decoding stops at the first refused frame, so a result shorter than the stream means failure;
  // callers compare its size with kFrames. Each call opens its own decoder, so no reference
  // picture carries over from one format or level to the next.
  std::vector<std::vector<uint8_t>> pictures;
  OpenMpeg4Decoder decoder(kWidth, kHeight, format);
  if (!decoder.opened()) return pictures;
  for (const auto& frame : stream.frames) {
    // A new zeroed buffer per frame keeps a picture the decoder failed to write from passing as a
    // repeat of the one before.
    std::vector<uint8_t> picture(PictureBytes(format));
    if (!decoder.Decode(frame, picture.data(), flip, postprocessing)) break;
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

// The parameter is the codec name passed to ffmpeg. It is part of the cache key, so each encoder
// has its own stream.
class IndependentEncoder : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  }
  const TestStream& stream() const { return StreamFrom(GetParam(), "-q:v 3 -g 12"); }
};

TEST_P(IndependentEncoder, EachFrameMatchesFfmpegsDecode) {
  const TestStream& s = stream();
  // These sizes must hold before the loop, which takes raw pointers at kI420Bytes * i without
  // further checks.
  ASSERT_EQ(s.frames.size(), static_cast<size_t>(kFrames));
  ASSERT_EQ(s.ffmpeg_i420.size(), kI420Bytes * kFrames);
  const auto pictures = DecodeAll(s, PX_PIXEL_I420);
  ASSERT_EQ(pictures.size(), static_cast<size_t>(kFrames));
  const std::vector<uint8_t> clip = ClipI420(kWidth, kHeight, kFrames);
  // Infinity lets the first finite PSNR become the minimum. The minima are only printed; the
  // floors are checked frame by frame.
  double lowest_ffmpeg = INFINITY, lowest_clip = INFINITY;
  for (int i = 0; i < kFrames; ++i) {
    const double ffmpeg = Psnr(s.ffmpeg_i420.data() + kI420Bytes * i, pictures[i].data(), kI420Bytes);
    const double original = Psnr(clip.data() + kI420Bytes * i, pictures[i].data(), kI420Bytes);
    EXPECT_GE(ffmpeg, kFloorAgainstFfmpeg) << "frame " << i;
    EXPECT_GE(original, kFloorAgainstClip) << "frame " << i;
    lowest_ffmpeg = std::min(lowest_ffmpeg, ffmpeg);
    lowest_clip = std::min(lowest_clip, original);
  }
  std::printf("%s: lowest PSNR %.2f dB against ffmpeg, %.2f dB against the clip\n", GetParam(),
              lowest_ffmpeg, lowest_clip);
}

// Only a missing ffmpeg skips these tests. If ffmpeg is there but an encoder yields no stream, the
// frame count assertion fails.
INSTANTIATE_TEST_SUITE_P(Ffmpeg, IndependentEncoder, testing::Values("mpeg4", "libxvid"));

class Mpeg4Stream : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
    // A fatal failure in SetUp keeps the test body from running, so the tests of this fixture can
    // index the kFrames frames freely.
    ASSERT_EQ(stream().frames.size(), static_cast<size_t>(kFrames));
  }
  // Codec and options equal those of the "mpeg4" case above, so both fixtures share one cached
  // stream within a run.
  static const TestStream& stream() { return StreamFrom("mpeg4", "-q:v 3 -g 12"); }
};

TEST_F(Mpeg4Stream, EveryFormatShowsTheSamePicture) {
  const auto i420 = DecodeAll(stream(), PX_PIXEL_I420);
  const auto yuy2 = DecodeAll(stream(), PX_PIXEL_YUY2);
  const auto bgr = DecodeAll(stream(), PX_PIXEL_BGR24);
  const auto rgb555 = DecodeAll(stream(), PX_PIXEL_RGB555);
  ASSERT_EQ(i420.size(), static_cast<size_t>(kFrames));
  ASSERT_EQ(yuy2.size(), i420.size());
  ASSERT_EQ(bgr.size(), i420.size());
  ASSERT_EQ(rgb555.size(), i420.size());
  // The first three keep the largest error over all pixels of all frames, and the last gathers
  // bits by OR, so one bad pixel anywhere is enough to show up in the checks after the loops.
  int yuy2_error = 0, bgr_error = 0, rgb555_error = 0, rgb555_top_bits = 0;
  for (int f = 0; f < kFrames; ++f) {
    const uint8_t* y_plane = i420[f].data();
    const uint8_t* cb_plane = y_plane + kWidth * kHeight;
    const uint8_t* cr_plane = cb_plane + kWidth * kHeight / 4;
    // BT.601 limited range, the conversion a YCbCr picture is shown with.
    const std::vector<uint8_t> shown = ConvertFromI420(y_plane, kWidth, kHeight, PX_PIXEL_BGR24);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int luma = y_plane[y * kWidth + x];
        // One chroma sample covers 2 x 2 pixels: pixel x = 5, y = 3 uses row 1, column 2, which is
        // index 1 * 160 + 2 = 162.
        const int cb = cb_plane[(y / 2) * (kWidth / 2) + x / 2];
        const int cr = cr_plane[(y / 2) * (kWidth / 2) + x / 2];
        // YUY2: Y0 Cb Y1 Cr, each chroma row twice.
        const uint8_t* pair = yuy2[f].data() + (y * kWidth + (x & ~1)) * 2;
        // The pair starts at the even pixel. For x = 5 it starts at pixel 4, and (5 & 1) * 2 = 2
        // picks Y1, while bytes 1 and 3 hold the chroma both pixels share.
        yuy2_error = std::max({yuy2_error, std::abs(pair[(x & 1) * 2] - luma),
                               std::abs(pair[1] - cb), std::abs(pair[3] - cr)});
        const uint8_t* expected = shown.data() + (y * kWidth + x) * 3;
        const uint8_t* pixel = bgr[f].data() + (y * kWidth + x) * 3;
        for (int c = 0; c < 3; ++c) bgr_error = std::max(bgr_error, std::abs(pixel[c] - expected[c]));
        // RGB 5-5-5: a little-endian word, blue in the low bits, the top bit clear.
        const int word = rgb555[f][(y * kWidth + x) * 2] | rgb555[f][(y * kWidth + x) * 2 + 1] << 8;
        // Index 0 is blue, as in BGR24, so five[c] and pixel[c] are the same component.
        const int five[3] = {word & 31, (word >> 5) & 31, (word >> 10) & 31};
        // The reference here is the decoder's own BGR24 output cut to 5 bits, not the converted
        // I420. A byte of 200 gives 25, so 23 to 27 pass.
        for (int c = 0; c < 3; ++c)
          rgb555_error = std::max(rgb555_error, std::abs(five[c] - (pixel[c] >> 3)));
        rgb555_top_bits |= word & 0x8000;
      }
    }
  }
  EXPECT_EQ(yuy2_error, 0);
  EXPECT_LE(bgr_error, 4);     // measured 3
  EXPECT_LE(rgb555_error, 2);  // measured 2, in steps of the 5-bit value
  EXPECT_EQ(rgb555_top_bits, 0);
}

// Row `row` of plane `plane` (0 for the packed formats) of one picture.
const uint8_t* Row(const std::vector<uint8_t>& picture, int32_t format, int plane, int row) {
  // Packed rows follow each other without padding; a YUY2 row is 153600 / 240 = 640 bytes.
  if (format != PX_PIXEL_I420) return picture.data() + row * (PictureBytes(format) / kHeight);
  const uint8_t* start = picture.data();
  // Plane 1 starts at byte 76800 and plane 2 at 76800 + 19200 = 96000.
  if (plane > 0) start += kWidth * kHeight + (plane - 1) * (kWidth / 2) * (kHeight / 2);
  return start + row * (plane == 0 ? kWidth : kWidth / 2);
}

TEST_F(Mpeg4Stream, FlipGivesTheSameRowsInReverseOrder) {
  for (int32_t format : {PX_PIXEL_RGB555, PX_PIXEL_BGR24, PX_PIXEL_YUY2, PX_PIXEL_I420}) {
    const auto upright = DecodeAll(stream(), format, false);
    const auto flipped = DecodeAll(stream(), format, true);
    ASSERT_EQ(upright.size(), static_cast<size_t>(kFrames)) << format;
    ASSERT_EQ(flipped.size(), upright.size()) << format;
    const int planes = format == PX_PIXEL_I420 ? 3 : 1;
    for (int f = 0; f < kFrames; ++f) {
      // If a picture were its own mirror image, the row comparison below would hold even with the
      // flip ignored. This rules that out.
      EXPECT_NE(upright[f], flipped[f]) << "format " << format << " frame " << f;
      for (int plane = 0; plane < planes; ++plane) {
        // Each I420 plane is reversed within itself: luma row 0 pairs with row 239, chroma row 0
        // with row 119.
        const int rows = plane == 0 ? kHeight : kHeight / 2;
        const size_t row_bytes = format == PX_PIXEL_I420 ? (plane == 0 ? kWidth : kWidth / 2)
                                                          : PictureBytes(format) / kHeight;
        for (int r = 0; r < rows; ++r)
          ASSERT_EQ(std::memcmp(Row(upright[f], format, plane, r),
                                Row(flipped[f], format, plane, rows - 1 - r), row_bytes),
                    0)
              << "format " << format << " frame " << f << " plane " << plane << " row " << r;
      }
    }
  }
}

TEST(Mpeg4Postprocessing, LevelsDeblockLumaThenChroma) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  // Coarse quantisation, so that the deblocking filters have edges to smooth.
  const TestStream& coarse = StreamFrom("mpeg4", "-q:v 24 -g 12");
  ASSERT_EQ(coarse.frames.size(), static_cast<size_t>(kFrames));
  std::map<int32_t, std::vector<std::vector<uint8_t>>> by_level;
  // The levels fall into three groups: 0 and 1 filter nothing, 2 to 4 change luma only, and 5, 100
  // and -1 change chroma as well. Values outside 0 to 5 thus act like 5, negative ones included.
  for (int32_t level : {0, 1, 2, 3, 4, 5, 100, -1}) {
    by_level[level] = DecodeAll(coarse, PX_PIXEL_I420, false, level);
    ASSERT_EQ(by_level[level].size(), static_cast<size_t>(kFrames)) << level;
  }
  EXPECT_EQ(by_level[1], by_level[0]);
  EXPECT_EQ(by_level[3], by_level[2]);
  EXPECT_EQ(by_level[4], by_level[2]);
  EXPECT_EQ(by_level[100], by_level[5]);
  EXPECT_EQ(by_level[-1], by_level[5]);
  const size_t luma = kWidth * kHeight;
  int luma_changed = 0, chroma_changed_by_2 = 0, chroma_changed_by_5 = 0;
  for (int f = 0; f < kFrames; ++f) {
    const auto& none = by_level[0][f];
    const auto& y_only = by_level[2][f];
    const auto& both = by_level[5][f];
    luma_changed += std::memcmp(none.data(), y_only.data(), luma) != 0;
    EXPECT_EQ(std::memcmp(y_only.data(), both.data(), luma), 0) << "frame " << f;
    // luma / 2 is 38400 bytes, both chroma planes compared in one go.
    chroma_changed_by_2 += std::memcmp(none.data() + luma, y_only.data() + luma, luma / 2) != 0;
    chroma_changed_by_5 += std::memcmp(y_only.data() + luma, both.data() + luma, luma / 2) != 0;
  }
  // More than half of the frames must change, not every one, since a filter may find nothing to
  // smooth in a given picture.
  EXPECT_GT(luma_changed, kFrames / 2);
  EXPECT_EQ(chroma_changed_by_2, 0);
  EXPECT_GT(chroma_changed_by_5, kFrames / 2);
}

// Where the stream headers end and the first picture (VOP) begins.
size_t FirstVopStart(const std::vector<uint8_t>& frame) {
  // Writing the bound as i + 3 < size avoids the unsigned wrap that size - 3 would give for frames
  // under three bytes. Without a start code the result is the frame's size, which the caller's
  // ASSERT_LT rejects.
  for (size_t i = 0; i + 3 < frame.size(); ++i)
    if (frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 1 && frame[i + 3] == 0xb6) return i;
  return frame.size();
}

TEST_F(Mpeg4Stream, FramesWithoutAPictureGiveThePreviousPictureOrFalse) {
  const auto& frames = stream().frames;
  const size_t vop = FirstVopStart(frames[0]);
  // Both halves of the first frame must hold bytes, or the header-only and picture-only calls
  // below would test nothing.
  ASSERT_GT(vop, 0u);
  ASSERT_LT(vop, frames[0].size());
  const std::vector<uint8_t> headers(frames[0].begin(), frames[0].begin() + static_cast<long>(vop));
  const std::vector<uint8_t> picture(frames[0].begin() + static_cast<long>(vop), frames[0].end());
  const std::vector<uint8_t> zeros(100, 0);
  const std::vector<uint8_t> untouched(kI420Bytes, 0x5a);

  // One decoder goes through all the steps below, and their order matters: each expectation
  // depends on what the decoder has been given so far.
  OpenMpeg4Decoder decoder(kWidth, kHeight, PX_PIXEL_I420);
  ASSERT_TRUE(decoder.opened());
  std::vector<uint8_t> output = untouched;
  // Before the first picture there is nothing to give, and nothing is written.
  EXPECT_FALSE(decoder.Decode(headers, output.data()));
  // A null pointer with length 0 counts as an empty frame. It fails here only for want of an
  // earlier picture; the same call succeeds further down.
  EXPECT_FALSE(decoder.Decode(nullptr, 0, output.data()));
  EXPECT_FALSE(decoder.Decode(zeros, output.data()));
  EXPECT_FALSE(decoder.Decode(frames[1], output.data()));  // a P picture without its I picture
  EXPECT_EQ(output, untouched);

  // This frame has its headers cut off, so it decodes only because the decoder kept those from the
  // header-only call, through the refused calls in between.
  ASSERT_TRUE(decoder.Decode(picture, output.data()));
  const std::vector<uint8_t> first = output;
  ASSERT_TRUE(decoder.Decode(frames[1], output.data()));
  const std::vector<uint8_t> second = output;
  // The two pictures must differ, or the checks below could not tell the latest picture from the
  // first one.
  EXPECT_NE(second, first);
  for (const auto* empty : {&headers, &zeros}) {
    // Refilling the buffer proves that the decoder writes the previous picture out again; if it
    // left the output alone, the 0x5a bytes would remain.
    output = untouched;
    EXPECT_TRUE(decoder.Decode(*empty, output.data()));
    EXPECT_EQ(output, second);
  }
  output = untouched;
  EXPECT_TRUE(decoder.Decode(nullptr, 0, output.data()));
  EXPECT_EQ(output, second);
  // The stream goes on where it was.
  ASSERT_TRUE(decoder.Decode(frames[2], output.data()));
  // A new picture shows that frame 2 was really decoded and the empty calls did not leave the
  // decoder repeating the old one.
  EXPECT_NE(output, second);
}

}  // namespace
