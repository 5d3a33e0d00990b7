// What the library writes to the host's standard error: nothing while its
// codecs work, x264's warnings and errors, and the JPEG decoder's messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parvenix.h"
#include "support/CodecCycle.h"
#include "support/Files.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Both encoders, both decoders and the two JPEG calls run inside one capture. Their results wait
// in locals and are checked once it has ended.
TEST(StandardError, RoundTripsOfEveryCodecWriteNothing) {
  // Googletest allows one stderr capture at a time, so nothing may leave the test between this
  // call and GetCapturedStderr.
  CaptureStderr();
  const CodedFrames mpeg4 = EncodeClipFrames(PX_CODEC_MPEG4_ENCODER, 96, 64, 6);
  const CodedFrames h264 = EncodeClipFrames(PX_CODEC_H264_ENCODER, 96, 64, 6);
  const int mpeg4_pictures = DecodeFrames(PX_CODEC_MPEG4_DECODER, mpeg4, 96, 64);
  const int h264_pictures = DecodeFrames(PX_CODEC_H264_DECODER, h264, 96, 64);
  const std::vector<uint8_t> jpeg =
      ReadFileBytes(PARVENIX_SOURCE_DIR "/examples/data/clip.jpg");
  int32_t width = 0, height = 0;
  // Called without a buffer, the decoder is expected to succeed and give the picture's size, which
  // the next lines need to allocate the pixels.
  const bool jpeg_sized = PX_DecodeJPEG(jpeg.data(), static_cast<int32_t>(jpeg.size()),
                                        PX_PIXEL_BGR24, nullptr, 0, &width, &height, false, 1);
  // BGR24 takes three bytes a pixel, so a 96 by 64 picture would need 18,432.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  const bool jpeg_decoded = PX_DecodeJPEG(jpeg.data(), static_cast<int32_t>(jpeg.size()),
                                          PX_PIXEL_BGR24, pixels.data(),
                                          static_cast<int32_t>(pixels.size()), &width, &height,
                                          false, 1);
  const std::string written = GetCapturedStderr();
  EXPECT_EQ(mpeg4_pictures, 6);
  EXPECT_EQ(h264_pictures, 6);
  EXPECT_TRUE(jpeg_sized && jpeg_decoded);
  // x264 would print its statistics at each close, ten lines or so.
  EXPECT_EQ(written, "");
}

TEST(StandardError, X264StillWritesItsWarningsAndErrors) {
  struct Case {
    int32_t width, flags;
    bool opens;
    // How the captured text must begin, not all of it.
    const char* line;
  };
  const Case cases[] = {
      {96, PX_FLAG_INTERLACED, true, "x264 [warning]: interlace + weightp is not implemented\n"},
      {97, 0, false, "x264 [error]: "},  // I420 needs an even width
  };
  for (const Case& c : cases) {
    // Created before the capture and destroyed after it, so only the init and exit calls are
    // listened to.
    void* encoder = PX_CreateObject(PX_CODEC_H264_ENCODER, 0);
    CaptureStderr();
    const bool opened = PX_Encoder_InitEncoder(encoder, PX_CODEC_H264_ENCODER, c.width, 64,
                                               PX_PIXEL_I420, 80, 25, 2, c.flags, 1, 1, 25, 1, "");
    // Exit also runs after the refused init of width 97.
    PX_Encoder_ExitEncoder(encoder, PX_CODEC_H264_ENCODER);
    const std::string written = GetCapturedStderr();
    PX_DestroyObject(encoder, PX_CODEC_H264_ENCODER);
    EXPECT_EQ(opened, c.opens) << c.width;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(written.rfind(c.line, 0), 0u) << written;
    EXPECT_EQ(written.find("[info]"), std::string::npos) << written;
  }
}

TEST(StandardError, JpegDecoderWritesItsMessageForDataThatIsNoJpeg) {
  // The ten letters leave six zero bytes, and all 16 are passed as data.
  const uint8_t not_jpeg[16] = {'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'};
  int32_t width = 0, height = 0;
  CaptureStderr();
  const bool decoded = PX_DecodeJPEG(not_jpeg, sizeof not_jpeg, PX_PIXEL_BGR24, nullptr, 0,
                                     &width, &height, false, 1);
  const std::string written = GetCapturedStderr();
  EXPECT_FALSE(decoded);
  // The whole output is compared, so a second message would fail too.
  EXPECT_EQ(written, "Fatal error occurs in the JPEG decoder library!\n");
}

}  // namespace
