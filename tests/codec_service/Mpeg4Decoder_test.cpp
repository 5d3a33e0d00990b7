// The MPEG-4 decoder's own rules: its two tables, the input buffer's growth,
// the picture sizes it accepts, its life cycle and the bytes it hands over.
#include "codec_service/Mpeg4Decoder.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "codec_service/Mpeg4DecoderTables.h"
#include "parvenix.h"
#include "support/Ffmpeg.h"
#include "support/Files.h"
#include "support/Mpeg4Frames.h"
#include "support/OpenMpeg4Decoder.h"
#include "support/TempDir.h"

namespace {

TEST(Mpeg4DecoderTables, PostprocessingLevelToXvidFlags) {
  const struct {
    int32_t level;
    int32_t flags;
  } cases[] = {{0, 0},   {1, 0},     {2, 0x4},         {3, 0x4},       {4, 0x4},
               {5, 0xc}, {100, 0xc}, {-1, 0xc},        {INT32_MIN, 0xc}, {INT32_MAX, 0xc}};
  for (const auto& c : cases)
    EXPECT_EQ(Mpeg4PostprocessingFlags(c.level), c.flags) << "level " << c.level;
}

TEST(Mpeg4DecoderTables, OutputColourSpaceStrideAndBytes) {
  const struct {
    int32_t format, width, height, colour_space;
    int64_t stride, bytes;
  } cases[] = {
      {0, 640, 480, 0x400, 1280, 614400}, {1, 640, 480, 0x200, 1920, 921600},
      {2, 640, 480, 0x8, 1280, 614400},   {4, 640, 480, 0x2, 640, 460800},
      {0, 641, 481, 0x400, 1282, 616642}, {1, 641, 481, 0x200, 1923, 924963},
      {2, 641, 481, 0x8, 1282, 616642},   {4, 641, 481, 0x2, 641, 462481},
      // Sizes are computed in 64 bits.
      {4, INT32_MAX, INT32_MAX, 0x2, INT32_MAX, 3 * (int64_t{INT32_MAX} * INT32_MAX / 2) + 1},
      {0, INT32_MAX, INT32_MAX, 0x400, 2 * int64_t{INT32_MAX}, 2 * int64_t{INT32_MAX} * INT32_MAX},
      {1, INT32_MAX, INT32_MAX, 0x200, 3 * int64_t{INT32_MAX}, INT64_MAX},  // beyond 64 bits
  };
  for (const auto& c : cases) {
    Mpeg4OutputPicture picture{};
    ASSERT_TRUE(Mpeg4OutputFor(c.format, c.width, c.height, &picture)) << c.format;
    EXPECT_EQ(picture.colour_space, c.colour_space) << c.format << " " << c.width;
    EXPECT_EQ(picture.stride, c.stride) << c.format << " " << c.width;
    EXPECT_EQ(picture.bytes, c.bytes) << c.format << " " << c.width;
  }
  for (int32_t format : {3, 5, 7, 20, -1, 1000}) {
    Mpeg4OutputPicture picture{};
    EXPECT_FALSE(Mpeg4OutputFor(format, 640, 480, &picture)) << format;
  }
  Mpeg4OutputPicture picture{};
  EXPECT_FALSE(Mpeg4OutputFor(PX_PIXEL_I420, -640, -480, &picture));
  EXPECT_FALSE(Mpeg4OutputFor(PX_PIXEL_BGR24, 640, -1, &picture));
}

TEST(Mpeg4Decoder, InputBufferGrowsByTheRuleAndKeepsItsSize) {
  OpenMpeg4Decoder decoder(64, 48, PX_PIXEL_I420);
  ASSERT_TRUE(decoder.opened());
  EXPECT_EQ(decoder.decoder()->InputBufferSize(), 0);
  std::vector<uint8_t> output(64 * 48 * 3 / 2);
  const struct {
    size_t length;
    int32_t size_after;
  } steps[] = {{1000, 33768}, {17000, 33768}, {20000, 52768}, {100, 52768}};
  for (const auto& step : steps) {
    const std::vector<uint8_t> frame(step.length, 0);  // no picture in it
    EXPECT_FALSE(decoder.Decode(frame, output.data()));
    EXPECT_EQ(decoder.decoder()->InputBufferSize(), step.size_after) << step.length;
  }
  PX_Decoder_ExitDecoder(decoder.object(), PX_CODEC_MPEG4_DECODER);
  EXPECT_EQ(decoder.decoder()->InputBufferSize(), 52768);
  ASSERT_TRUE(PX_Decoder_InitDecoder(decoder.object(), PX_CODEC_MPEG4_DECODER, 64, 48,
                                     PX_PIXEL_I420));
  EXPECT_EQ(decoder.decoder()->InputBufferSize(), 52768);
}

TEST(Mpeg4Decoder, InitRefusesSizesThatDoNotFitTheScratch) {
  // The scratch leaves 7,269,376 bytes for one picture.
  const struct {
    int32_t width, height, format;
    bool opens;
  } cases[] = {
      {1920, 1080, PX_PIXEL_RGB555, true}, {1920, 1080, PX_PIXEL_BGR24, true},
      {1920, 1080, PX_PIXEL_YUY2, true},   {1920, 1080, PX_PIXEL_I420, true},
      {2048, 1536, PX_PIXEL_RGB555, true}, {2048, 1536, PX_PIXEL_BGR24, false},
      {2048, 1536, PX_PIXEL_YUY2, true},   {2048, 1536, PX_PIXEL_I420, true},
      {3664, 992, PX_PIXEL_RGB555, true},  // exactly the room
      {2048, 1775, PX_PIXEL_RGB555, false}, {2048, 1775, PX_PIXEL_YUY2, false},
      {2048, 1183, PX_PIXEL_BGR24, true},  {2048, 1184, PX_PIXEL_BGR24, false},
      {2048, 2366, PX_PIXEL_I420, true},   {2048, 2367, PX_PIXEL_I420, false},
      // Products that overflow 32 bits, and sizes that are not positive.
      {65536, 65536, PX_PIXEL_I420, false}, {INT32_MAX, 2, PX_PIXEL_BGR24, false},
      {0, 480, PX_PIXEL_I420, false},      {640, 0, PX_PIXEL_I420, false},
      {-640, -480, PX_PIXEL_I420, false},  {-1, 480, 3, false},
      // A format that no frame can be written in still opens, up to the
      // largest size of any format.
      {640, 480, 3, true},                 {2048, 2366, 3, true},
      {2048, 2367, 3, false},              {100000, 100000, 1000, false},
  };
  for (const auto& c : cases) {
    OpenMpeg4Decoder decoder(c.width, c.height, c.format);
    EXPECT_EQ(decoder.opened(), c.opens) << c.width << "x" << c.height << " format " << c.format;
  }
}

TEST(Mpeg4Decoder, LifeCycle) {
  TempDir dir;
  ASSERT_TRUE(FfmpegEncodeMpeg4(ClipI420(64, 48, 2), 64, 48, "mpeg4", "-q:v 4", dir.File("s.m4v")));
  const auto frames = SplitMpeg4Frames(ReadFileBytes(dir.File("s.m4v")));
  ASSERT_EQ(frames.size(), 2u);
  std::vector<uint8_t> output(64 * 48 * 3);

  void* object = PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0);
  ASSERT_NE(object, nullptr);
  const auto decode = [&](const std::vector<uint8_t>& frame) {
    return PX_Decoder_DecodeVideoFrame(object, PX_CODEC_MPEG4_DECODER, frame.data(),
                                       static_cast<int32_t>(frame.size()), output.data(), false,
                                       0);
  };
  PX_Decoder_ExitDecoder(object, PX_CODEC_MPEG4_DECODER);  // never opened: nothing happens
  EXPECT_FALSE(decode(frames[0]));                          // closed
  ASSERT_TRUE(PX_Decoder_InitDecoder(object, PX_CODEC_MPEG4_DECODER, 64, 48, PX_PIXEL_I420));
  EXPECT_FALSE(PX_Decoder_InitDecoder(object, PX_CODEC_MPEG4_DECODER, 64, 48, PX_PIXEL_BGR24));
  EXPECT_TRUE(decode(frames[0]));  // the first instance is untouched by the refused init
  EXPECT_TRUE(decode(frames[1]));
  PX_Decoder_ExitDecoder(object, PX_CODEC_MPEG4_DECODER);
  EXPECT_FALSE(decode(frames[0]));
  PX_Decoder_ExitDecoder(object, PX_CODEC_MPEG4_DECODER);  // twice: nothing happens

  // A format outside the table opens, and every frame then fails.
  ASSERT_TRUE(PX_Decoder_InitDecoder(object, PX_CODEC_MPEG4_DECODER, 64, 48, 3));
  EXPECT_FALSE(decode(frames[0]));
  EXPECT_FALSE(decode(frames[1]));
  PX_Decoder_ExitDecoder(object, PX_CODEC_MPEG4_DECODER);

  // A new instance starts from the stream's first frame again.
  ASSERT_TRUE(PX_Decoder_InitDecoder(object, PX_CODEC_MPEG4_DECODER, 64, 48, PX_PIXEL_BGR24));
  EXPECT_TRUE(decode(frames[0]));
  PX_Decoder_ExitDecoder(object, PX_CODEC_MPEG4_DECODER);
  PX_DestroyObject(object, PX_CODEC_MPEG4_DECODER);
}

// The bytes a decode writes into the host's buffer: everything it writes lies
// in [0, extent), found by decoding the same frame into two buffers filled
// with different values; the guard behind the picture must stay as it was.
int64_t WrittenExtent(const std::vector<uint8_t>& frame, int32_t width, int32_t height,
                      int32_t format, int64_t room) {
  constexpr size_t kGuard = 4096;
  int64_t extent = 0;
  for (uint8_t fill : {0x00, 0xff}) {
    std::vector<uint8_t> output(static_cast<size_t>(room) + kGuard, fill);
    OpenMpeg4Decoder decoder(width, height, format);
    if (!decoder.opened() || !decoder.Decode(frame, output.data())) return -1;
    for (size_t i = output.size(); i-- > 0;) {
      if (output[i] != fill) {
        extent = std::max<int64_t>(extent, static_cast<int64_t>(i) + 1);
        break;
      }
    }
  }
  return extent;
}

TEST(Mpeg4Decoder, CopiesExactlyOnePictureInEachFormat) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  TempDir dir;
  const struct {
    int32_t width, height;
    int64_t bytes[4];  // RGB 5-5-5, BGR24, YUY2, I420
  } sizes[] = {{640, 480, {614400, 921600, 614400, 460800}},
               {641, 481, {616642, 924963, 616642, 462481}}};
  const int32_t formats[] = {PX_PIXEL_RGB555, PX_PIXEL_BGR24, PX_PIXEL_YUY2, PX_PIXEL_I420};
  for (const auto& size : sizes) {
    const std::string name = dir.File(std::to_string(size.width) + ".m4v");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=" + std::to_string(size.width) + "x" +
                       std::to_string(size.height) +
                       ":rate=25 -frames:v 1 -pix_fmt yuv420p -c:v mpeg4 -q:v 3 -f m4v " +
                       ShellQuote(name)));
    const auto frames = SplitMpeg4Frames(ReadFileBytes(name));
    ASSERT_EQ(frames.size(), 1u);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(WrittenExtent(frames[0], size.width, size.height, formats[i], size.bytes[i]),
                size.bytes[i])
          << size.width << "x" << size.height << " format " << formats[i];
  }
}

TEST(Mpeg4Decoder, BytesXvidLeavesUnwrittenAtOddSizesAreZero) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  // XviD writes I420 chroma planes of (width/2) x (height/2) and packed rows
  // of an even number of pixels, an even number of rows: the rest of the
  // picture the host receives is zero, never memory no picture was written to.
  TempDir dir;
  const auto encode = [&](int width, int height) {
    const std::string name = dir.File(std::to_string(width) + ".m4v");
    return Ffmpeg("-f lavfi -i testsrc=size=" + std::to_string(width) + "x" +
                  std::to_string(height) +
                  ":rate=25 -frames:v 1 -pix_fmt yuv420p -c:v mpeg4 -q:v 3 -f m4v " +
                         ShellQuote(name))
               ? SplitMpeg4Frames(ReadFileBytes(name))
               : std::vector<std::vector<uint8_t>>{};
  };
  // A picture of another size first: the next instance's scratch is new memory again.
  const auto bright = encode(1280, 720);
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  mallopt(M_PERTURB, 0x5a);  // new memory is never zero by chance
#endif
  const auto odd = encode(641, 481);
  ASSERT_EQ(bright.size(), 1u);
  ASSERT_EQ(odd.size(), 1u);
  constexpr size_t kI420Written = 641 * 481 + 2 * 320 * 240;
  for (int32_t format : {PX_PIXEL_RGB555, PX_PIXEL_BGR24, PX_PIXEL_YUY2, PX_PIXEL_I420}) {
    for (bool flip : {false, true}) {
      void* object = PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0);
      std::vector<uint8_t> large(1280 * 720 * 3, 0);
      ASSERT_TRUE(PX_Decoder_InitDecoder(object, PX_CODEC_MPEG4_DECODER, 1280, 720, format));
      ASSERT_TRUE(PX_Decoder_DecodeVideoFrame(object, PX_CODEC_MPEG4_DECODER, bright[0].data(),
                                              static_cast<int32_t>(bright[0].size()),
                                              large.data(), false, 0));
      PX_Decoder_ExitDecoder(object, PX_CODEC_MPEG4_DECODER);
      Mpeg4OutputPicture layout{};
      ASSERT_TRUE(Mpeg4OutputFor(format, 641, 481, &layout));
      std::vector<uint8_t> output(static_cast<size_t>(layout.bytes), 0x77);
      ASSERT_TRUE(PX_Decoder_InitDecoder(object, PX_CODEC_MPEG4_DECODER, 641, 481, format));
      ASSERT_TRUE(PX_Decoder_DecodeVideoFrame(object, PX_CODEC_MPEG4_DECODER, odd[0].data(),
                                              static_cast<int32_t>(odd[0].size()),
                                              output.data(), flip, 0));
      PX_Decoder_ExitDecoder(object, PX_CODEC_MPEG4_DECODER);
      PX_DestroyObject(object, PX_CODEC_MPEG4_DECODER);
      size_t unwritten = 0, nonzero = 0;
      const auto count = [&](size_t at) {
        ++unwritten;
        nonzero += output[at] != 0;
      };
      if (format == PX_PIXEL_I420) {
        for (size_t at = kI420Written; at < output.size(); ++at) count(at);
        EXPECT_EQ(unwritten, 560u);
      } else {
        const auto stride = static_cast<size_t>(layout.stride), pixel = stride / 641;
        for (size_t y = 0; y < 480; ++y)
          for (size_t b = 0; b < pixel; ++b) count(y * stride + 640 * pixel + b);
        for (size_t x = 0; x < stride; ++x) count(480 * stride + x);
      }
      EXPECT_EQ(nonzero, 0u) << "format " << format << " flip " << flip << " of " << unwritten;
    }
  }
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  mallopt(M_PERTURB, 0);
#endif
}

}  // namespace
