// Writing a decoded picture into the host's buffer: which formats are served,
// the bytes each writes, and odd sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "H264Decoder/ConvertPicture.h"
#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/YCbCr420ToBGR24Scalar.h"
#include "colour_conversion/YCbCr420ToYUY2Scalar.h"
#include "parvenix.h"
#include "support/H264DecodeStreams.h"

namespace {

// Planes with steps wider than their rows, as a decoder keeps them, filled
// with a pattern that tells every sample apart.
struct Planes {
  // Chroma planes are sized with halves rounded up, so an odd picture still has its last chroma
  // column and row in memory: 641x481 with pad 32 gets a luma step of 673 and chroma planes of 340
  // x 241 bytes.
  Planes(int w, int h, int pad) : width(w), height(h) {
    step_y = w + pad;
    // The extra 3 keeps the chroma step from being half the luma step (width 640 with pad 32 gives
    // 339 against 672), so a conversion that derives one step from the other reads the wrong
    // samples.
    step_c = (w + 1) / 2 + pad / 2 + 3;
    y.resize(static_cast<size_t>(step_y) * h);
    u.resize(static_cast<size_t>(step_c) * ((h + 1) / 2));
    v.resize(u.size());
    // Each plane has its own multiplier, so swapped planes or a wrong step change the bytes. The i
    // / 251 term shifts the luma pattern, which would otherwise repeat every 256 samples.
    for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(i * 7 + i / 251);
    for (size_t i = 0; i < u.size(); ++i) u[i] = static_cast<uint8_t>(i * 13 + 5);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 29 + 11);
  }
  uint8_t* Convert(int32_t destination_format, uint8_t* destination) const {
    return ConvertPicture(PX_PIXEL_I420, width, height, y.data(), u.data(), v.data(), step_y,
                          step_c, step_c, destination_format, destination, false);
  }
  // The I420 block by the rule: Y rows, then Cb, then Cr, halves cut toward zero.
  std::vector<uint8_t> I420() const {
    std::vector<uint8_t> out;
    for (int r = 0; r < height; ++r)
      out.insert(out.end(), y.begin() + r * step_y, y.begin() + r * step_y + width);
    // Both loops leave out the odd last column and row that the planes do hold: 3x5 gives 15 luma
    // bytes and 1x2 bytes from each chroma plane, 19 in all, and 1x1 gives just its luma byte.
    for (const std::vector<uint8_t>* plane : {&u, &v})
      for (int r = 0; r < height / 2; ++r)
        out.insert(out.end(), plane->begin() + r * step_c, plane->begin() + r * step_c + width / 2);
    return out;
  }
  int width, height, step_y, step_c;
  std::vector<uint8_t> y, u, v;
};

TEST(ConvertPicture, I420IsTheThreePlanesPackedRowByRow) {
  struct SizeCase {
    int width, height;
    size_t bytes;
  };
  const SizeCase cases[] = {{640, 480, 460800}, {641, 481, 461921}, {2, 2, 6},
                            {1, 1, 1},          {3, 5, 19},         {176, 144, 38016}};
  for (const SizeCase& c : cases) {
    const Planes planes(c.width, c.height, 32);
    OffsetBuffer out(c.bytes, 1);
    EXPECT_EQ(planes.Convert(PX_PIXEL_I420, out.data()), out.data());
    const std::vector<uint8_t> expected = planes.I420();
    // The table's byte count does not come from I420(), so this checks the helper itself before
    // its bytes serve as the expectation.
    ASSERT_EQ(expected.size(), c.bytes);
    EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + c.bytes), expected)
        << c.width << "x" << c.height;
    EXPECT_TRUE(out.GuardIntact()) << c.width << "x" << c.height;
  }
}

// YUY2 (Y0, Cb, Y1, Cr) and BGR24 rows packed at the width, exactly the
// picture's bytes and none after them, with the planes' own steps.
TEST(ConvertPicture, PackedFormatsWriteWholeRowsForEvenSizes) {
  struct SizeCase {
    int width, height;
    size_t yuy2_bytes, bgr24_bytes;
  };
  const SizeCase cases[] = {{640, 480, 614400, 921600}, {2, 2, 8, 12}, {34, 6, 408, 612}};
  for (const SizeCase& c : cases) {
    const Planes planes(c.width, c.height, 32);
    // The YUY2 reference takes Cr before Cb, the BGR24 reference Cb before Cr. One step array
    // serves both because the two chroma steps are equal.
    const uint8_t* const yvu[3] = {planes.y.data(), planes.v.data(), planes.u.data()};
    const uint8_t* const yuv[3] = {planes.y.data(), planes.u.data(), planes.v.data()};
    const int32_t steps[3] = {planes.step_y, planes.step_c, planes.step_c};
    for (size_t offset : {0, 3}) {
      OffsetBuffer out(c.yuy2_bytes, offset), expected(c.yuy2_bytes, offset);
      EXPECT_EQ(planes.Convert(PX_PIXEL_YUY2, out.data()), out.data());
      ConvertYCbCr420ToYUY2Scalar(yvu, steps, expected.data(), 2 * c.width, c.width, c.height);
      EXPECT_TRUE(std::equal(out.data(), out.data() + c.yuy2_bytes, expected.data()))
          << "YUY2 " << c.width << "x" << c.height;
      EXPECT_TRUE(out.GuardIntact());

      // The reference buffer gets the same offset as the output, because BGR24 bytes can differ
      // with the alignment of the destination.
      OffsetBuffer bgr(c.bgr24_bytes, offset), bgr_expected(c.bgr24_bytes, offset);
      EXPECT_EQ(planes.Convert(PX_PIXEL_BGR24, bgr.data()), bgr.data());
      ConvertYCbCr420ToBGR24Scalar(yuv, steps, bgr_expected.data(), 3 * c.width, c.width,
                                   c.height, CpuDispatchLevel);
      EXPECT_TRUE(std::equal(bgr.data(), bgr.data() + c.bgr24_bytes, bgr_expected.data()))
          << "BGR24 " << c.width << "x" << c.height;
      EXPECT_TRUE(bgr.GuardIntact());
    }
  }
}

// One odd dimension is enough to stop the write. The call still returns the destination, so its
// result does not tell a caller that the buffer was left as it was.
TEST(ConvertPicture, PackedFormatsWriteNothingForOddSizesAndStillSucceed) {
  const int sizes[][2] = {{641, 481}, {641, 480}, {640, 481}, {1, 2}, {2, 1}};
  for (const auto& size : sizes) {
    const Planes planes(size[0], size[1], 16);
    for (int32_t format : {PX_PIXEL_YUY2, PX_PIXEL_BGR24}) {
      OffsetBuffer out(DecodedPictureBytes(size[0], size[1], format), 0, 0);
      out.Fill(0x5A);
      EXPECT_EQ(planes.Convert(format, out.data()), out.data()) << size[0] << "x" << size[1];
      for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out.data()[i], 0x5A) << size[0] << "x" << size[1] << " format " << format;
    }
  }
}

TEST(ConvertPicture, UnservedFormatsWriteNothing) {
  const Planes planes(64, 48, 0);
  // Four bytes per pixel is more than I420, YUY2 or BGR24 needs, so a write in one of those
  // layouts would land inside the buffer and be found by the last loop.
  std::vector<uint8_t> out(64 * 48 * 4, 0x5A);
  for (int32_t format : {PX_PIXEL_RGB555, 3, PX_PIXEL_YCBCR444, 21, 1000, -1}) {
    EXPECT_EQ(planes.Convert(format, out.data()), nullptr) << format;
  }
  for (int32_t source : {PX_PIXEL_RGB555, PX_PIXEL_BGR24, PX_PIXEL_YUY2, 3, 1000}) {
    // The destination is I420, which is served, so the null result comes from the source format.
    // BGR24 and YUY2 are refused here although both are served as destinations.
    EXPECT_EQ(ConvertPicture(source, 64, 48, planes.y.data(), planes.u.data(), planes.v.data(),
                             planes.step_y, planes.step_c, planes.step_c, PX_PIXEL_I420,
                             out.data(), false),
              nullptr)
        << source;
  }
  for (uint8_t byte : out) ASSERT_EQ(byte, 0x5A);
}

}  // namespace
