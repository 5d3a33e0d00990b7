// Decoding cjpeg's files through PX_DecodeJPEG: the same bytes as the JPEG
// library's own decode with the same settings, in the component order of each
// coding, top-down and bottom-up, in both methods.
#include <gtest/gtest.h>

#include "JpegTestImages.h"
#include "parvenix.h"

namespace {

using jpeg_test::Order;

// Decodes a table of cjpeg-made files through PX_DecodeJPEG and compares the bytes with references
// built by the JPEG library or worked out by hand. Each ImageCase gives a size, cjpeg switches and
// the expected component order; Decode makes one call on a guarded buffer and returns what it
// produced as a Decoded. The tests then vary pixel format, method, row direction and null
// arguments. Some tests pick table entries by index.
struct ImageCase {
  const char* name;
  int width;
  int height;
  const char* options;  // cjpeg's switches
  Order order;          // component order of pixel format 1
};

// kBgr marks the YCbCr-coded files in the table, the ones that can also be decoded to pixel format
// 20.
bool IsYCbCr(const ImageCase& image) { return image.order == Order::kBgr; }

// Later tests refer to entries by position, such as kImages[10] for the 37x23 file, so add new
// cases at the end or adjust those indices.
const ImageCase kImages[] = {
    {"baseline 4:2:0", 96, 64, "-quality 85 -sample 2x2", Order::kBgr},
    {"baseline 4:2:2", 96, 64, "-sample 2x1", Order::kBgr},
    {"baseline 4:4:4", 96, 64, "-sample 1x1", Order::kBgr},
    {"progressive 4:2:0", 96, 64, "-progressive", Order::kBgr},
    {"restart every MCU row", 96, 64, "-restart 1", Order::kBgr},
    {"restart every 3 MCUs, 4:2:2", 80, 48, "-sample 2x1 -restart 3B", Order::kBgr},
    {"greyscale", 96, 64, "-grayscale", Order::kGreyThrice},
    {"greyscale progressive, odd size", 45, 29, "-grayscale -progressive", Order::kGreyThrice},
    {"RGB-coded", 96, 64, "-rgb", Order::kFileOrder},
    {"RGB-coded progressive, odd size", 35, 21, "-rgb -progressive", Order::kFileOrder},
    {"odd size 4:2:0", 37, 23, "-sample 2x2", Order::kBgr},
    {"odd size 4:2:2 progressive", 33, 17, "-sample 2x1 -progressive", Order::kBgr},
    {"1x1", 1, 1, "", Order::kBgr},
    {"1x1 greyscale", 1, 1, "-grayscale", Order::kGreyThrice},
};

// Guard bytes behind the picture; a write past the stated size changes them.
constexpr size_t kCanary = 16;
constexpr uint8_t kCanaryByte = 0xA5;

// The defaults are failing values, and -7 is no valid size, so a call that stores nothing cannot
// pass for a good one.
struct Decoded {
  bool result = false;
  int32_t width = -7;
  int32_t height = -7;
  std::vector<uint8_t> pixels;  // the picture's bytes, the canary cut off
  bool canary_intact = false;
  std::string messages;  // standard error during the call
};

// One call with an output of exactly `needed` bytes, followed by canary bytes.
Decoded Decode(const TempDir& dir, const std::vector<uint8_t>& file, int32_t format, size_t needed,
               bool bottom_up, int32_t accurate) {
  Decoded decoded;
  // The call is told only `needed` bytes, though the buffer is 16 longer, so an overrun lands in
  // memory the test owns and can inspect.
  std::vector<uint8_t> output(needed + kCanary, kCanaryByte);
  {
    jpeg_test::StderrCapture capture(dir);
    decoded.result = PX_DecodeJPEG(file.data(), static_cast<int32_t>(file.size()), format,
                                   output.data(), static_cast<int32_t>(needed), &decoded.width,
                                   &decoded.height, bottom_up, accurate);
    decoded.messages = capture.Finish();
  }
  decoded.canary_intact = std::all_of(output.begin() + static_cast<std::ptrdiff_t>(needed),
                                      output.end(), [](uint8_t b) { return b == kCanaryByte; });
  // Must follow the canary check, since shrinking drops the guard bytes and leaves `pixels`
  // directly comparable with a reference.
  output.resize(needed);
  decoded.pixels = std::move(output);
  return decoded;
}

// Three bytes a pixel in both formats, with no row padding: 37x23 gives rows of 111 bytes and 2553
// in all. The cast comes first so the product is computed in size_t.
size_t PictureBytes(const ImageCase& image) {
  return static_cast<size_t>(image.width) * image.height * 3;
}

TEST(JpegDecode, EqualsTheLibrarysOwnDecodeInBothMethods) {
  TempDir dir;
  for (const ImageCase& image : kImages) {
    const std::vector<uint8_t> file =
        jpeg_test::ClipJpeg(dir, image.width, image.height, image.options);
    // An empty file means cjpeg failed. Stopping here matters because the reference decode uses
    // the library's standard error handler, which exits the process on a fatal error.
    ASSERT_FALSE(file.empty()) << image.name;
    for (bool fast : {false, true}) {
      SCOPED_TRACE(std::string(image.name) + (fast ? ", fast" : ", accurate"));
      // `!fast` becomes the `accurate` argument: 1 for the accurate method, 0 for the fast one.
      const Decoded bgr = Decode(dir, file, PX_PIXEL_BGR24, PictureBytes(image), false, !fast);
      EXPECT_TRUE(bgr.result);
      EXPECT_EQ(bgr.width, image.width);
      EXPECT_EQ(bgr.height, image.height);
      EXPECT_EQ(bgr.pixels, jpeg_test::ExpectedFormat1(file, image.order, fast));
      EXPECT_TRUE(bgr.canary_intact);
      EXPECT_EQ(bgr.messages, "");
      // Greyscale and RGB-coded files cannot be written out as format 20, so they have no second
      // comparison.
      if (!IsYCbCr(image)) continue;
      const Decoded ycbcr = Decode(dir, file, PX_PIXEL_YCBCR444, PictureBytes(image), false, !fast);
      EXPECT_TRUE(ycbcr.result);
      EXPECT_EQ(ycbcr.pixels, jpeg_test::LibjpegDecode(file, JCS_YCbCr, fast));
      EXPECT_TRUE(ycbcr.canary_intact);
      EXPECT_EQ(ycbcr.messages, "");
    }
  }
}

TEST(JpegDecode, BottomUpPutsTheFirstRowLast) {
  TempDir dir;
  // Covers the three codings, odd sizes and a single pixel, where the flipped picture equals the
  // original.
  for (const ImageCase& image : {kImages[3], kImages[7], kImages[9], kImages[10], kImages[12]}) {
    const std::vector<uint8_t> file =
        jpeg_test::ClipJpeg(dir, image.width, image.height, image.options);
    for (int32_t format : {PX_PIXEL_BGR24, PX_PIXEL_YCBCR444}) {
      if (format == PX_PIXEL_YCBCR444 && !IsYCbCr(image)) continue;
      for (bool fast : {false, true}) {
        SCOPED_TRACE(std::string(image.name) + ", format " + std::to_string(format) +
                     (fast ? ", fast" : ", accurate"));
        const Decoded top_down = Decode(dir, file, format, PictureBytes(image), false, !fast);
        const Decoded bottom_up = Decode(dir, file, format, PictureBytes(image), true, !fast);
        // The top-down decode serves as the reference below, so without it the comparison would
        // mean nothing.
        ASSERT_TRUE(top_down.result);
        EXPECT_TRUE(bottom_up.result);
        // Rows are exactly width times 3 bytes; a decoder that padded them would shift the rows of
        // the 37-pixel-wide file and fail here.
        EXPECT_EQ(bottom_up.pixels,
                  jpeg_test::FlipRows(top_down.pixels, static_cast<size_t>(image.width) * 3));
        EXPECT_TRUE(bottom_up.canary_intact);
      }
    }
  }
}

// Independent of the library's decode: one flat colour, R 20, G 100, B 230.
TEST(JpegDecode, ComponentOrderOfEachCoding) {
  TempDir dir;
  constexpr int kSize = 16;
  std::vector<uint8_t> rgb;
  for (int i = 0; i < kSize * kSize; ++i) rgb.insert(rgb.end(), {20, 100, 230});
  struct OrderCase {
    const char* options;
    int32_t format;
    std::vector<int> expected;  // the first pixel's bytes in memory order
  };
  // The grey value is 0.299 * 20 + 0.587 * 100 + 0.114 * 230 = 90.9, so 91. By the JFIF formulas
  // Cb comes to about 206.5 and Cr to about 77.4.
  const OrderCase cases[] = {
      {"-quality 100 -sample 1x1", PX_PIXEL_BGR24, {230, 100, 20}},  // blue first
      {"-quality 100 -rgb", PX_PIXEL_BGR24, {20, 100, 230}},         // the file's R, G, B
      {"-quality 100 -grayscale", PX_PIXEL_BGR24, {91, 91, 91}},
      {"-quality 100 -sample 1x1", PX_PIXEL_YCBCR444, {91, 207, 77}},  // Y, Cb, Cr
  };
  for (const OrderCase& test : cases) {
    SCOPED_TRACE(std::string(test.options) + ", format " + std::to_string(test.format));
    const std::vector<uint8_t> file = jpeg_test::Cjpeg(dir, kSize, kSize, rgb, test.options);
    for (bool fast : {false, true}) {
      const Decoded decoded = Decode(dir, file, test.format, kSize * kSize * 3, false, !fast);
      ASSERT_TRUE(decoded.result);
      // The picture is one flat colour, so the first pixel speaks for it. The tolerance of 3
      // absorbs rounding in the colour conversion and the transform.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(decoded.pixels[c], test.expected[c], 3) << c;
      // Building a std::string makes this compare text rather than pointers. The three grey bytes
      // are copies of one sample, so they must match exactly, without the tolerance.
      if (test.options == std::string("-quality 100 -grayscale")) {
        EXPECT_EQ(decoded.pixels[0], decoded.pixels[1]);
        EXPECT_EQ(decoded.pixels[1], decoded.pixels[2]);
      }
    }
  }
}

TEST(JpegDecode, AccurateZeroAsksForTheFastMethodAnyOtherValueForTheAccurate) {
  TempDir dir;
  const ImageCase& image = kImages[0];
  const std::vector<uint8_t> file =
      jpeg_test::ClipJpeg(dir, image.width, image.height, image.options);
  const std::vector<uint8_t> accurate = jpeg_test::ExpectedFormat1(file, image.order, false);
  const std::vector<uint8_t> fast = jpeg_test::ExpectedFormat1(file, image.order, true);
  ASSERT_NE(accurate, fast);  // else the test could not tell the methods apart
  // 0x100 has a zero low byte and INT32_MIN only its top bit set, so a test of just part of the
  // argument, or of its sign, would choose the wrong method.
  for (int32_t argument : {0, 1, 2, 0x100, -1, INT32_MIN}) {
    SCOPED_TRACE("accurate " + std::to_string(argument));
    const Decoded decoded = Decode(dir, file, PX_PIXEL_BGR24, PictureBytes(image), false, argument);
    ASSERT_TRUE(decoded.result);
    EXPECT_EQ(decoded.pixels, argument == 0 ? fast : accurate);
  }
}

// With a null output the stated size of 0 is no error: the call succeeds, stores width and height
// and prints nothing.
TEST(JpegDecode, NullOutputOnlyReportsTheSize) {
  TempDir dir;
  for (const ImageCase& image : {kImages[0], kImages[6], kImages[8], kImages[11]}) {
    const std::vector<uint8_t> file =
        jpeg_test::ClipJpeg(dir, image.width, image.height, image.options);
    // Pixel format 20 of a file that cannot give it still reports the size.
    for (int32_t format : {PX_PIXEL_BGR24, PX_PIXEL_YCBCR444}) {
      SCOPED_TRACE(std::string(image.name) + ", format " + std::to_string(format));
      // -1 can never be a real size, so a store that did not happen shows up.
      int32_t width = -1, height = -1;
      jpeg_test::StderrCapture capture(dir);
      EXPECT_TRUE(PX_DecodeJPEG(file.data(), static_cast<int32_t>(file.size()), format, nullptr, 0,
                                &width, &height, false, 1));
      EXPECT_EQ(capture.Finish(), "");
      EXPECT_EQ(width, image.width);
      EXPECT_EQ(height, image.height);
    }
  }
}

TEST(JpegDecode, SizePointersMayBeNull) {
  TempDir dir;
  const ImageCase& image = kImages[10];
  const std::vector<uint8_t> file =
      jpeg_test::ClipJpeg(dir, image.width, image.height, image.options);
  std::vector<uint8_t> output(PictureBytes(image));
  // Nothing is asked for here, neither pixels nor size, and the call still succeeds.
  EXPECT_TRUE(PX_DecodeJPEG(file.data(), static_cast<int32_t>(file.size()), PX_PIXEL_BGR24, nullptr,
                            0, nullptr, nullptr, false, 1));
  EXPECT_TRUE(PX_DecodeJPEG(file.data(), static_cast<int32_t>(file.size()), PX_PIXEL_BGR24,
                            output.data(), static_cast<int32_t>(output.size()), nullptr, nullptr,
                            true, 0));
  // The decode above was bottom-up and fast, so flipping it back must give the library's top-down
  // fast picture.
  EXPECT_EQ(jpeg_test::FlipRows(output, static_cast<size_t>(image.width) * 3),
            jpeg_test::ExpectedFormat1(file, image.order, true));
}

}  // namespace
