// The MPEG-4 encoder adapter on its own: what it opens XviD with, what it
// refuses, what it writes for bad input, and that XviD stays inside the
// host's picture and output buffers.
#include "codec_service/Mpeg4Encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "codec_service/XvidGlobal.h"
#include "parvenix.h"
#include "support/GuardedBuffer.h"
#include "support/PixelFormats.h"

// Lets a test make the next nothrow allocation of one size fail.
namespace {
// Size in bytes of the allocation to fail; 0 means that nothing is armed. It is per thread, so an
// allocation on another thread neither uses it up nor fails by it.
thread_local size_t fail_next_nothrow_size = 0;
}  // namespace

// Replaces the global nothrow form for the whole test program. Other sizes go to the plain
// operator new, so that an ordinary delete still matches what comes back. The failure is one-shot:
// the size is cleared before null is returned, and the next request of that size succeeds.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size != 0 && size == fail_next_nothrow_size) {
    fail_next_nothrow_size = 0;
    return nullptr;
  }
  return ::operator new(size);
}

namespace {

// The formats that the two buffer-limit tests below loop over. The encoder opens and encodes with
// each of them, given a size it takes.
constexpr int kPixelFormats[] = {kPixelRgb555, kPixelBgr24, kPixelYuy2, kPixelI420};

// The room the header promises for one frame.
size_t LargestFrameBytes(int width, int height) { return PX_ENCODER_OUTPUT_BYTES(width, height); }

// The rate control block exists from construction on, not from InitEncoder, so rate_control() can
// be read on a closed encoder and must then show zeros, not leftover memory.
TEST(Mpeg4Encoder, NewEncoderIsClosedWithAZeroedRateControlBlock) {
  Mpeg4Encoder encoder;
  EXPECT_FALSE(encoder.IsOpen());
  EXPECT_EQ(encoder.pixel_format(), kPixelNone);
  EXPECT_EQ(encoder.width(), 0);
  EXPECT_EQ(encoder.height(), 0);
  const RateControlBlock* block = encoder.rate_control();
  // An assertion, not an expectation, because the lines after it dereference the block.
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->entry.func, nullptr);
  EXPECT_EQ(block->entry.param, nullptr);
  EXPECT_EQ(block->single.version, 0);
  EXPECT_EQ(block->single.bitrate, 0);
  encoder.ExitEncoder();  // closed: nothing to do
  EXPECT_FALSE(encoder.IsOpen());
}

// The frame duration is fps_den / fps_num seconds. 1/65535 lasts exactly 65535 s and opens;
// 2/131071 lasts 65535.5 s and is refused, so the fraction counts and must not be rounded away. A
// denominator of 0 gives a duration of 0 and opens, while a numerator of 0 or a negative number on
// either side is refused.
TEST(Mpeg4Encoder, InitRefusesSizesAndFrameRatesXvidCannotTake) {
  const struct {
    int32_t width, height, pixel_format, fps_num, fps_den;
    bool opens;
  } cases[] = {
      // Sizes: XviD takes even ones only.
      {176, 144, kPixelI420, 25, 1, true},
      {2, 2, kPixelI420, 25, 1, true},
      {2, 2, kPixelRgb555, 25, 1, true},
      {0, 144, kPixelI420, 25, 1, false},
      {176, 0, kPixelI420, 25, 1, false},
      {-176, 144, kPixelI420, 25, 1, false},
      {176, -144, kPixelI420, 25, 1, false},
      {175, 144, kPixelI420, 25, 1, false},
      {176, 143, kPixelI420, 25, 1, false},
      {1, 1, kPixelI420, 25, 1, false},
      {INT32_MIN, INT32_MIN, kPixelI420, 25, 1, false},
      // XviD reads past narrower BGR24 and YUY2 pictures.
      {16, 2, kPixelBgr24, 25, 1, true},
      {16, 2, kPixelYuy2, 25, 1, true},
      {14, 64, kPixelBgr24, 25, 1, false},
      {14, 64, kPixelYuy2, 25, 1, false},
      {2, 2, kPixelYuy2, 25, 1, false},
      {14, 64, kPixelRgb555, 25, 1, true},
      // Frame rates: above 0, a frame lasting at most 65535 seconds.
      {64, 64, kPixelI420, 30000, 1001, true},
      {64, 64, kPixelI420, 1, 65535, true},
      {64, 64, kPixelI420, 65535, INT32_MAX, true},
      {64, 64, kPixelI420, INT32_MAX, 1, true},
      {64, 64, kPixelI420, 25, 0, true},
      {64, 64, kPixelI420, 1, 65536, false},
      {64, 64, kPixelI420, 2, 131071, false},
      {64, 64, kPixelI420, 25, INT32_MAX, false},
      {64, 64, kPixelI420, 0, 1, false},
      {64, 64, kPixelI420, 0, 0, false},
      {64, 64, kPixelI420, -25, 1, false},
      {64, 64, kPixelI420, 25, -1, false},
      {64, 64, kPixelI420, INT32_MIN, INT32_MIN, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " "
                                      << PixelFormatName(c.pixel_format) << " " << c.fps_num
                                      << "/" << c.fps_den);
    Mpeg4Encoder encoder;
    EXPECT_EQ(encoder.InitEncoder(c.width, c.height, c.pixel_format, 50, 10, c.fps_num,
                                  c.fps_den),
              c.opens);
    EXPECT_EQ(encoder.IsOpen(), c.opens);
    // A refused InitEncoder leaves the encoder as it was constructed: no format and no width
    // remain from the rejected arguments.
    if (!c.opens) {
      EXPECT_EQ(encoder.pixel_format(), kPixelNone);
      EXPECT_EQ(encoder.width(), 0);
      continue;
    }
    // What opens also encodes: XviD only divides by the frame rate then.
    std::vector<uint8_t> picture = ClipPicture(c.pixel_format, c.width, c.height, 0);
    std::vector<uint8_t> output(LargestFrameBytes(c.width, c.height));
    // Two frames, because only the second has a predecessor that it can be coded against.
    for (int i = 0; i < 2; ++i) {
      int32_t length = 0;
      EXPECT_TRUE(encoder.EncodeVF(picture.data(), nullptr, nullptr, output.data(), &length,
                                   nullptr, false, false, 50, 2, 0));
      EXPECT_GT(length, 0);
    }
    encoder.ExitEncoder();
  }
}

// The block stores the rate plus one, held at INT32_MAX: 999 becomes 1000 and -1 becomes 0, but
// INT32_MAX stays as it is because adding one would overflow. Negative rates are not refused;
// -5000 is stored as -4999.
TEST(Mpeg4Encoder, RateControlBlockAfterInit) {
  const struct {
    int32_t rate, bitrate;
  } cases[] = {{0, 1}, {999, 1000}, {64000, 64001}, {-1, 0}, {-5000, -4999},
               {INT32_MAX - 1, INT32_MAX}, {INT32_MAX, INT32_MAX}};
  for (const auto& c : cases) {
    Mpeg4Encoder encoder;
    ASSERT_TRUE(encoder.InitEncoder(64, 48, kPixelI420, c.rate, 10, 25, 1)) << c.rate;
    const RateControlBlock* block = encoder.rate_control();
    EXPECT_EQ(block->entry.func, &xvid_plugin_single);
    // The plugin entry points into its own block, so the bitrate checked below is the one that
    // XviD's single-pass plugin is handed.
    EXPECT_EQ(block->entry.param, &block->single);
    EXPECT_EQ(block->single.version, 0x10302);
    EXPECT_EQ(block->single.bitrate, c.bitrate) << c.rate;
    // XviD puts its own defaults in place of zeros in these three fields.
    EXPECT_EQ(block->single.reaction_delay_factor, 0);
    EXPECT_EQ(block->single.averaging_period, 0);
    EXPECT_EQ(block->single.buffer, 0);
    // Only a lower bound, as other tests in the same process may have initialised XviD before.
    EXPECT_GE(XvidInitCount, 1);
    // XviD's rate control takes every such rate without fault.
    std::vector<uint8_t> picture = ClipPicture(kPixelI420, 64, 48, 0);
    std::vector<uint8_t> output(LargestFrameBytes(64, 48));
    // The length and key-frame pointers are both null here, and EncodeVF must still succeed: a
    // caller may leave out results it does not want. kFlagBitRate is set so that the frames go
    // through rate control with the rate under test.
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(encoder.EncodeVF(picture.data(), nullptr, nullptr, output.data(), nullptr,
                                   nullptr, false, false, c.rate, 4, kFlagBitRate));
    encoder.ExitEncoder();
  }
}

// InitEncoder never replaces an open instance. The caller has to call ExitEncoder first, and the
// refused call must not disturb the size, the format or the rate control block of the running one.
TEST(Mpeg4Encoder, SecondInitWhileOpenKeepsTheInstanceThenExitAllowsANewOne) {
  Mpeg4Encoder encoder;
  ASSERT_TRUE(encoder.InitEncoder(64, 48, kPixelI420, 1000, 10, 25, 1));
  EXPECT_FALSE(encoder.InitEncoder(320, 240, kPixelBgr24, 5000, 3, 30, 1));
  EXPECT_TRUE(encoder.IsOpen());
  EXPECT_EQ(encoder.width(), 64);
  EXPECT_EQ(encoder.height(), 48);
  EXPECT_EQ(encoder.pixel_format(), kPixelI420);
  // 1000 plus one. Had the refused call reached the block, it would read 5001.
  EXPECT_EQ(encoder.rate_control()->single.bitrate, 1001);

  encoder.ExitEncoder();
  EXPECT_FALSE(encoder.IsOpen());
  // Closed, it keeps what it knew of the last instance.
  EXPECT_EQ(encoder.width(), 64);
  // Width and format outlive the instance, so IsOpen() is the way to tell whether there is one; a
  // non-zero width proves nothing.
  EXPECT_EQ(encoder.pixel_format(), kPixelI420);
  ASSERT_TRUE(encoder.InitEncoder(320, 240, kPixelBgr24, 5000, 3, 30, 1));
  EXPECT_EQ(encoder.width(), 320);
  EXPECT_EQ(encoder.height(), 240);
  EXPECT_EQ(encoder.pixel_format(), kPixelBgr24);
  EXPECT_EQ(encoder.rate_control()->single.bitrate, 5001);
  encoder.ExitEncoder();
}

// The constructor cannot report a failed allocation, so it leaves a null block behind, and every
// later call has to cope with that.
TEST(Mpeg4Encoder, WithoutItsRateControlBlockItNeverOpens) {
  // The hook matches by size alone, and the encoder object itself also comes from nothrow new. The
  // test therefore needs the two sizes to differ; if they were equal, the encoder would be null
  // and the first assertion below would stop the test.
  fail_next_nothrow_size = sizeof(RateControlBlock);
  auto* encoder = new (std::nothrow) Mpeg4Encoder();
  // Disarmed even if the constructor never made the request, so that no later allocation on this
  // thread fails by surprise.
  fail_next_nothrow_size = 0;
  ASSERT_NE(encoder, nullptr);
  // Shows that the failure hit the block. Without it the rest would run on an ordinary encoder.
  ASSERT_EQ(encoder->rate_control(), nullptr);
  EXPECT_FALSE(encoder->InitEncoder(64, 48, kPixelI420, 50, 10, 25, 1));
  EXPECT_FALSE(encoder->IsOpen());
  uint8_t picture[64 * 48 * 3 / 2] = {};
  uint8_t output[1024];
  // An arbitrary value that a failing EncodeVF must leave alone.
  int32_t length = 12345;
  EXPECT_FALSE(encoder->EncodeVF(picture, nullptr, nullptr, output, &length, nullptr, false,
                                 false, 50, 2, 0));
  EXPECT_EQ(length, 12345);
  // Closing must work without a block and without an instance.
  encoder->ExitEncoder();
  delete encoder;
}

// Each case breaks one thing and leaves the other arguments good, so the failure can come from
// that alone. Length, key-frame flag and output are filled with known values first, and a failing
// call must change none of them.
TEST(Mpeg4Encoder, BadFramesFailAndWriteNothing) {
  constexpr int kW = 64, kH = 48;
  std::vector<uint8_t> output(LargestFrameBytes(kW, kH));
  const struct {
    const char* what;
    int32_t pixel_format;  // kPixelNone: the encoder is not opened
    bool null_plane0, null_output;
    int32_t preset;
  } cases[] = {
      {"closed encoder", kPixelNone, false, false, 2},
      {"null plane 0, RGB555", kPixelRgb555, true, false, 2},
      {"null plane 0, BGR24", kPixelBgr24, true, false, 2},
      {"null plane 0, YUY2", kPixelYuy2, true, false, 2},
      {"null plane 0, I420", kPixelI420, true, false, 2},
      {"null output, RGB555", kPixelRgb555, false, true, 2},
      {"null output, I420", kPixelI420, false, true, 2},
      {"preset -1", kPixelI420, false, false, -1},
      {"preset 7", kPixelI420, false, false, 7},
      {"preset INT32_MIN", kPixelYuy2, false, false, INT32_MIN},
      {"pixel format 3", 3, false, false, 2},
      {"pixel format 20", kPixelYCbCr444, false, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mpeg4Encoder encoder;
    if (c.pixel_format != kPixelNone) {
      // InitEncoder takes formats 3 and 20 as well. An unsupported format is found only when a
      // frame is encoded, which is why these cases assert that the open succeeds.
      ASSERT_TRUE(encoder.InitEncoder(kW, kH, c.pixel_format, 50, 10, 25, 1));
    }
    // Sized for BGR24, the largest of the four supported formats: 64 x 48 x 3 = 9216 bytes,
    // against 4608 for I420. One size then serves every case.
    const std::vector<uint8_t> picture(PictureBytes(kPixelBgr24, kW, kH), 0x80);
    // Filled again for each case because the buffer is shared between them.
    std::fill(output.begin(), output.end(), 0xa5);
    int32_t length = 12345;
    // Starts as true so that a call which clears the flag before it fails is caught.
    bool key_frame = true;
    EXPECT_FALSE(encoder.EncodeVF(c.null_plane0 ? nullptr : picture.data(), nullptr, nullptr,
                                  c.null_output ? nullptr : output.data(), &length, &key_frame,
                                  false, false, 50, c.preset, 0));
    EXPECT_EQ(length, 12345);
    EXPECT_TRUE(key_frame);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](uint8_t b) { return b == 0xa5; }));
    encoder.ExitEncoder();
  }
}

TEST(Mpeg4Encoder, I420IsReadWholeFromPlaneZero) {
  constexpr int kW = 64, kH = 48;
  const std::vector<uint8_t> picture = ClipPicture(kPixelI420, kW, kH, 0);
  std::vector<uint8_t> with_planes(LargestFrameBytes(kW, kH));
  std::vector<uint8_t> without(with_planes.size());
  // Plane 1 and 2 pointing at garbage change nothing.
  const std::vector<uint8_t> garbage(picture.size(), 0x10);
  int32_t length_with = 0, length_without = 0;
  Mpeg4Encoder a, b;
  // Two encoders with equal settings, not one used twice: a second frame from the same encoder
  // could be coded against the first and differ for that reason alone.
  ASSERT_TRUE(a.InitEncoder(kW, kH, kPixelI420, 80, 10, 25, 1));
  ASSERT_TRUE(b.InitEncoder(kW, kH, kPixelI420, 80, 10, 25, 1));
  ASSERT_TRUE(a.EncodeVF(picture.data(), garbage.data(), garbage.data(), with_planes.data(),
                         &length_with, nullptr, false, false, 80, 3, 0));
  ASSERT_TRUE(b.EncodeVF(picture.data(), nullptr, nullptr, without.data(), &length_without,
                         nullptr, false, false, 80, 3, 0));
  // Only the bytes written are compared, and vectors of different length are unequal, so this
  // checks the two frame lengths too.
  EXPECT_EQ(std::vector<uint8_t>(with_planes.begin(), with_planes.begin() + length_with),
            std::vector<uint8_t>(without.begin(), without.begin() + length_without));
  a.ExitEncoder();
  b.ExitEncoder();
}

// The picture lies against an inaccessible page on either side: a read of
// one byte outside it faults.
TEST(Mpeg4Encoder, XvidReadsOnlyThePicture) {
  const struct {
    int width, height;
  } sizes[] = {{2, 2}, {16, 2}, {16, 16}, {18, 14}, {30, 146}, {64, 4}, {176, 144}};
  for (const auto& size : sizes) {
    for (int pixel_format : kPixelFormats) {
      // InitEncoder refuses these two formats below a width of 16, so there is nothing to read.
      if ((pixel_format == kPixelBgr24 || pixel_format == kPixelYuy2) && size.width < 16)
        continue;
      const size_t bytes = PictureBytes(pixel_format, size.width, size.height);
      const std::vector<uint8_t> clip = ClipPicture(pixel_format, size.width, size.height, 0);
      std::vector<uint8_t> output(LargestFrameBytes(size.width, size.height));
      for (EncoderFlags flags : {0u, kFlagInterlaced}) {
        for (bool flip : {false, true}) {
          // A picture shorter than a page can touch an inaccessible page on one side at a time:
          // 2x2 I420 is 6 bytes. Each case therefore runs twice, once to catch reads before the
          // picture and once to catch reads after it.
          for (bool at_start : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << size.width << "x" << size.height << " "
                         << PixelFormatName(pixel_format) << " flags " << flags << " flip "
                         << flip << (at_start ? " guard before" : " guard after"));
            GuardedBuffer picture(bytes, at_start);
            std::copy(clip.begin(), clip.end(), picture.data());
            Mpeg4Encoder encoder;
            ASSERT_TRUE(encoder.InitEncoder(size.width, size.height, pixel_format, 50, 10, 25, 1));
            // Preset 6 is the top of the range, as 7 is refused. The second frame adds the reads
            // made when a previous frame exists.
            for (int i = 0; i < 2; ++i)
              EXPECT_TRUE(encoder.EncodeVF(picture.data(), nullptr, nullptr, output.data(),
                                           nullptr, nullptr, false, flip, 50, 6, flags));
            encoder.ExitEncoder();
          }
        }
      }
    }
  }
}

// Pictures that cost XviD the most bits: random black and white pixels, and
// each picture the inverse of the last. Every frame fits the largest-frame
// bound, in an output buffer of exactly that size against an inaccessible page.
TEST(Mpeg4Encoder, LargestFramesStayInsideTheBound) {
  const struct {
    int width, height;
  } sizes[] = {{16, 16}, {176, 144}, {320, 240}, {1280, 720}};
  // A fixed seed gives the same pixels on every run. It is not reset between cases, so each case
  // gets different noise.
  uint32_t seed = 12345;
  double worst_of_bound = 0.0, worst_of_header = 0.0, worst_per_pixel = 0.0;
  for (const auto& size : sizes) {
    for (int pixel_format : kPixelFormats) {
      // With the check in the inner loop, 1280x720 runs only as I420 with preset 0 and no flags,
      // once with fresh noise and once with inverted pictures.
      if (size.width == 1280 && pixel_format != kPixelI420) continue;
      const size_t bound = LargestFrameBytes(size.width, size.height);
      GuardedBuffer output(bound);
      std::vector<uint8_t> picture(PictureBytes(pixel_format, size.width, size.height));
      for (int level_preset : {0, 6}) {
        for (EncoderFlags flags : {0u, kFlagInterlaced, kFlagBitRate}) {
          for (bool inverse : {false, true}) {
            if (size.width == 1280 && (flags != 0 || level_preset != 0)) continue;
            SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height << " "
                                              << PixelFormatName(pixel_format) << " preset "
                                              << level_preset << " flags " << flags);
            Mpeg4Encoder encoder;
            // With kFlagBitRate the rate is a bit rate, and the largest value leaves rate control
            // no cause to save bits.
            const int32_t rate = (flags & kFlagBitRate) ? INT32_MAX : 100;
            ASSERT_TRUE(encoder.InitEncoder(size.width, size.height, pixel_format, rate, 100,
                                            25, 1));
            for (int i = 0; i < 4; ++i) {
              for (uint8_t& b : picture) {
                // Frame 0 has to be random in both modes. After it the picture is inverted in
                // place, 0 to 255 and back, so every byte differs from the last frame as much as
                // it can.
                if (inverse && i > 0) {
                  b = static_cast<uint8_t>(255 - b);
                } else {
                  // Unsigned arithmetic wraps without undefined behaviour. The top bit is used
                  // because the low bits of such a generator repeat quickly; with both constants
                  // odd, the lowest one merely alternates.
                  seed = seed * 1664525u + 1013904223u;
                  b = (seed >> 31) ? 255 : 0;
                }
              }
              int32_t length = 0;
              ASSERT_TRUE(encoder.EncodeVF(picture.data(), nullptr, nullptr, output.data(),
                                           &length, nullptr, false, false, rate, level_preset,
                                           flags));
              // The guard page catches a write past the bound; this catches a reported length that
              // exceeds it.
              ASSERT_LE(static_cast<size_t>(length), bound);
              const double pixels = static_cast<double>(size.width) * size.height;
              worst_of_bound = std::max(worst_of_bound, length / static_cast<double>(bound));
              // Equal to the ratio above, since LargestFrameBytes expands the same macro.
              worst_of_header = std::max(
                  worst_of_header,
                  length / static_cast<double>(PX_ENCODER_OUTPUT_BYTES(size.width, size.height)));
              worst_per_pixel = std::max(worst_per_pixel, length / pixels);
            }
            encoder.ExitEncoder();
          }
        }
      }
    }
  }
  printf("largest frame: %.3f of the bound, %.3f of PX_ENCODER_OUTPUT_BYTES, %.2f bytes per "
         "pixel\n",
         worst_of_bound, worst_of_header, worst_per_pixel);
  // Puts the measured ratios into the test report, where they can be read without the console
  // output.
  RecordProperty("worst_of_bound", std::to_string(worst_of_bound));
  RecordProperty("worst_of_PX_ENCODER_OUTPUT_BYTES", std::to_string(worst_of_header));
}

}  // namespace
