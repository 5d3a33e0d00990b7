// H.264 streams made through the exported functions, checked by the
// independent decoder (ffmpeg) and by their NAL units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "H264Decoder/H264Encoder.h"
#include "clip.h"
#include "codec_service/EncoderObject.h"
#include "parvenix.h"
#include "support/Ffmpeg.h"
#include "support/Files.h"
#include "support/H264AnnexB.h"
#include "support/Psnr.h"
#include "support/TempDir.h"

namespace {

// Each test starts from these defaults and changes only what it is about. The rate is a quality
// unless flags holds PX_FLAG_BITRATE, when it is a target in kbit/s.
struct Settings {
  int32_t width = 320;
  int32_t height = 240;
  int32_t rate = 80;
  int32_t key_interval = 250;
  int32_t level = 4;
  int32_t flags = 0;
  const char* options = "";
  int frames = 30;
  std::set<int> forced;  // pictures that are forced to be key frames
};

// The vectors offset, length and key share the picture number as index, so frame i is the
// length[i] bytes of stream from offset[i]. If a picture fails, stamp holds one entry more than
// they do, because it is filled before the encode call.
struct Encoded {
  std::vector<uint8_t> input;   // the pictures, one I420 block after the other
  std::vector<uint8_t> stream;  // the frames one after the other
  std::vector<size_t> offset;   // of each frame in the stream
  std::vector<int32_t> length;
  std::vector<bool> key;
  std::vector<int32_t> stamp;   // the encoder's frame counter before each picture
};

size_t PictureBytes(const Settings& s) { return px_clip_i420_bytes(s.width, s.height); }

// Encodes the clip picture by picture; an empty stream if anything failed.
Encoded EncodeClip(const Settings& s) {
  Encoded out;
  void* object = PX_CreateObject(PX_CODEC_H264_ENCODER, 0);
  // Used only to read the frame counter, and not after PX_DestroyObject. The cast relies on the
  // object having been created for this same codec.
  const H264Encoder* encoder = static_cast<EncoderObject*>(object)->h264;
  if (!PX_Encoder_InitEncoder(object, PX_CODEC_H264_ENCODER, s.width, s.height, PX_PIXEL_I420,
                              s.rate, s.key_interval, s.level, s.flags, 1, 1, 25, 1, s.options)) {
    ADD_FAILURE() << "init " << s.width << "x" << s.height;
    PX_DestroyObject(object, PX_CODEC_H264_ENCODER);
    return out;
  }
  const size_t picture_bytes = PictureBytes(s);
  // One output buffer serves all pictures, so each frame must be copied into the stream before the
  // next encode call overwrites it.
  std::vector<uint8_t> frame(PX_ENCODER_OUTPUT_BYTES(s.width, s.height));
  out.input.resize(picture_bytes * static_cast<size_t>(s.frames));
  for (int i = 0; i < s.frames; ++i) {
    uint8_t* y = &out.input[picture_bytes * static_cast<size_t>(i)];
    px_clip_frame_i420(y, s.width, s.height, i);
    // The planes lie back to back and each chroma plane is a quarter of the luma. At 320x240, u
    // starts at byte 76800 and v at 96000, and the picture ends at 115200.
    uint8_t* u = y + s.width * s.height;
    uint8_t* v = u + (s.width / 2) * (s.height / 2);
    int32_t length = -1;
    bool key = false;
    // Read before the call, because encoding advances the counter; this is the stamp that picture
    // i gets.
    out.stamp.push_back(encoder->frame_counter());
    if (!PX_Encoder_EncodeVF(object, PX_CODEC_H264_ENCODER, y, u, v, frame.data(), &length, &key,
                             s.forced.count(i) != 0)) {
      ADD_FAILURE() << "frame " << i;
      // Callers detect failure by the empty stream, so frames already collected are thrown away.
      // Leaving by break still reaches the exit and destroy calls below.
      out.stream.clear();
      break;
    }
    // The offset must be taken before the frame is appended, while the stream's size is still the
    // frame's start.
    out.offset.push_back(out.stream.size());
    out.length.push_back(length);
    out.key.push_back(key);
    out.stream.insert(out.stream.end(), frame.begin(), frame.begin() + length);
  }
  PX_Encoder_ExitEncoder(object, PX_CODEC_H264_ENCODER);
  PX_DestroyObject(object, PX_CODEC_H264_ENCODER);
  return out;
}

// ffmpeg's decode of `stream` as raw I420 pictures.
std::vector<uint8_t> DecodeWithFfmpeg(const std::vector<uint8_t>& stream) {
  TempDir dir;
  const std::string file = dir.File("stream.h264");
  WriteFileBytes(file, stream);
  return FfmpegDecode(file, "h264", "yuv420p");
}

// Each size, level and flag set is encoded, probed for its dimensions and field order, then
// decoded and compared with the input picture by picture.
TEST(H264EncoderStream, FfmpegDecodesTheRightPictures) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    int32_t width, height, level, flags;
    const char* field_order;  // ffprobe's reading of the stream
  };
  // 642 gives chroma rows of 321 bytes; level 0 and 8 are the two ends.
  const Case cases[] = {
      {320, 240, 4, 0, "progressive"},
      {642, 362, 4, 0, "progressive"},
      {320, 240, 0, 0, "progressive"},
      {320, 240, 8, 0, "progressive"},
      {320, 240, 2, PX_FLAG_INTERLACED | PX_FLAG_AUTO_THREADS, "tt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " level " +
                 std::to_string(c.level) + " flags " + std::to_string(c.flags));
    Settings s;
    s.width = c.width;
    s.height = c.height;
    s.level = c.level;
    s.flags = c.flags;
    s.rate = 90;
    const Encoded encoded = EncodeClip(s);
    ASSERT_FALSE(encoded.stream.empty());
    TempDir dir;
    WriteFileBytes(dir.File("stream.h264"), encoded.stream);
    // H.264 codes whole 16x16 macroblocks, so 642x362 is coded as 656x368 and the stream must
    // carry cropping that brings it back to 642x362.
    EXPECT_EQ(FfprobeField(dir.File("stream.h264"), "width"), std::to_string(c.width));
    EXPECT_EQ(FfprobeField(dir.File("stream.h264"), "height"), std::to_string(c.height));
    EXPECT_EQ(FfprobeField(dir.File("stream.h264"), "field_order"), c.field_order);
    const std::vector<uint8_t> decoded = DecodeWithFfmpeg(encoded.stream);
    // Equal sizes mean that no picture was lost or added, and they keep the indexing below within
    // the decoded data.
    ASSERT_EQ(decoded.size(), encoded.input.size());
    const size_t picture_bytes = PictureBytes(s);
    for (int i = 0; i < s.frames; ++i) {
      const size_t at = picture_bytes * static_cast<size_t>(i);
      const double psnr = Psnr(&encoded.input[at], &decoded[at], picture_bytes);
      EXPECT_GT(psnr, 40.0) << "picture " << i;
      // Each decoded picture is its own input's, not a neighbour's.
      if (i + 1 < s.frames) {
        // The next input must match this decoded picture at least 6 dB worse than its own input
        // does, which exposes a shift by one picture. The last picture has no successor to compare
        // with.
        EXPECT_LT(Psnr(&encoded.input[at + picture_bytes], &decoded[at], picture_bytes), psnr - 6)
            << "picture " << i;
      }
    }
  }
}

// Odd sizes fail because 4:2:0 chroma halves both dimensions; zero and negative sizes fail as
// well. Each case uses a new object, so one refusal cannot influence the next.
TEST(H264EncoderStream, SizesThatX264RefusesFailInit) {
  struct Case {
    int32_t width, height;
  };
  for (const Case& c : {Case{641, 362}, Case{642, 361}, Case{0, 240}, Case{320, 0},
                        Case{-320, 240}}) {
    void* object = PX_CreateObject(PX_CODEC_H264_ENCODER, 0);
    const H264Encoder* encoder = static_cast<EncoderObject*>(object)->h264;
    EXPECT_FALSE(PX_Encoder_InitEncoder(object, PX_CODEC_H264_ENCODER, c.width, c.height,
                                        PX_PIXEL_I420, 50, 50, 2, 0, 1, 1, 25, 1, ""))
        << c.width << "x" << c.height;
    // The size is kept and the encoder stays closed, so a new try may follow.
    EXPECT_EQ(encoder->width(), c.width);
    // A single byte stands in for all planes and the output. That works only because a closed
    // encoder must refuse before it touches any of them.
    uint8_t byte = 0;
    EXPECT_FALSE(PX_Encoder_EncodeVF(object, PX_CODEC_H264_ENCODER, &byte, &byte, &byte, &byte,
                                     nullptr, nullptr, false));
    // The same object is opened again with no exit call after the failed init, so a refused init
    // must leave nothing that blocks the next one.
    EXPECT_TRUE(PX_Encoder_InitEncoder(object, PX_CODEC_H264_ENCODER, 640, 362, PX_PIXEL_I420,
                                       50, 50, 2, 0, 1, 1, 25, 1, ""));
    PX_Encoder_ExitEncoder(object, PX_CODEC_H264_ENCODER);
    PX_DestroyObject(object, PX_CODEC_H264_ENCODER);
  }
}

TEST(H264EncoderStream, QualityAbove100IsLossless) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  for (int32_t level : {0, 5}) {  // CAVLC and CABAC
    Settings s;
    s.rate = 101;
    s.level = level;
    s.frames = 8;
    // Eight pictures at an interval of 4 cover two intervals, so both key frames and predicted
    // pictures have to be lossless.
    s.key_interval = 4;
    s.options = "--profile baseline";  // lossless wins over the text's choice
    const Encoded encoded = EncodeClip(s);
    ASSERT_FALSE(encoded.stream.empty());
    // 244 is the profile_idc of High 4:4:4 Predictive, the profile that x264 calls "high444".
    EXPECT_EQ(SpsProfileIdc(encoded.stream.data(), encoded.stream.size()), 244);
    // Every byte must match, with no PSNR margin: 8 pictures of 115200 bytes, 921600 in all.
    EXPECT_TRUE(DecodeWithFfmpeg(encoded.stream) == encoded.input) << "level " << level;
  }
}

TEST(H264EncoderStream, KeyFramesStandAloneAndFollowTheInterval) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  Settings s;
  s.key_interval = 10;
  // With an interval of 10, pictures 0 and 10 are key frames by themselves. 13 and 14 are forced,
  // the count restarts at 14, and so the next is 24; 34 would lie beyond the 30 pictures.
  s.forced = {13, 14};
  s.level = 2;
  const Encoded encoded = EncodeClip(s);
  ASSERT_FALSE(encoded.stream.empty());

  std::vector<int> keys;
  for (int i = 0; i < s.frames; ++i) {
    const uint8_t* frame = &encoded.stream[encoded.offset[i]];
    const size_t length = static_cast<size_t>(encoded.length[i]);
    // Every call must return a frame for its own picture; an encoder that held pictures back would
    // give a zero length here.
    ASSERT_GT(length, 0u);
    const std::vector<H264NalUnit> units = SplitAnnexB(frame, length);
    ASSERT_FALSE(units.empty()) << "frame " << i << " does not start with a start code";
    std::vector<int> types;
    for (const H264NalUnit& unit : units) types.push_back(unit.type);
    // The NAL types used below are 1 for a slice of a non-IDR picture, 5 for an IDR slice, 7 for a
    // sequence parameter set and 8 for a picture parameter set.
    const auto has = [&](int type) {
      return std::find(types.begin(), types.end(), type) != types.end();
    };
    // Gives the index of the first unit of a type. For an absent type it gives the number of
    // units, so has() must be checked first.
    const auto position = [&](int type) {
      return std::find(types.begin(), types.end(), type) - types.begin();
    };
    if (encoded.key[i]) {
      keys.push_back(i);
      ASSERT_TRUE(has(7) && has(8) && has(5)) << "key frame " << i;
      // The picture parameter set refers to the sequence parameter set and the slices refer to the
      // picture parameter set, so a decoder starting here needs them in this order.
      EXPECT_LT(position(7), position(8));
      EXPECT_LT(position(8), position(5));
    } else {
      EXPECT_FALSE(has(5) || has(7) || has(8)) << "frame " << i;
      EXPECT_TRUE(has(1)) << "frame " << i;
    }
  }
  // Forced key frames restart the interval.
  EXPECT_EQ(keys, (std::vector<int>{0, 10, 13, 14, 24}));
  TempDir dir;
  WriteFileBytes(dir.File("stream.h264"), encoded.stream);
  const std::vector<std::string> types = FfprobePictureTypes(dir.File("stream.h264"));
  ASSERT_EQ(types.size(), static_cast<size_t>(s.frames));
  for (int i = 0; i < s.frames; ++i)
    EXPECT_EQ(types[static_cast<size_t>(i)] == "I", encoded.key[static_cast<size_t>(i)]) << i;

  // From a key frame on, the stream decodes alone to the same pictures.
  const std::vector<uint8_t> whole = DecodeWithFfmpeg(encoded.stream);
  const size_t picture_bytes = PictureBytes(s);
  ASSERT_EQ(whole.size(), picture_bytes * static_cast<size_t>(s.frames));
  for (int key : {10, 13, 24}) {
    // Cuts the stream at the key frame's first byte, so the decoder sees nothing of the earlier
    // pictures. From picture 24 on, 6 pictures must come out.
    const std::vector<uint8_t> tail(encoded.stream.begin() + static_cast<long>(encoded.offset[key]),
                                    encoded.stream.end());
    const std::vector<uint8_t> decoded = DecodeWithFfmpeg(tail);
    ASSERT_EQ(decoded.size(), picture_bytes * static_cast<size_t>(s.frames - key)) << key;
    // Byte equality with the full decode shows that no picture after the key frame refers to one
    // before it.
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(),
                           whole.begin() + static_cast<long>(picture_bytes * key)))
        << "from key frame " << key;
  }
}

// The counter must start at 0 both for a new object, in the first loop, and for a reused one, in
// the second.
TEST(H264EncoderStream, TimeStampsCountPicturesFromEachInit) {
  Settings s;
  s.frames = 3;
  for (int round = 0; round < 2; ++round) {
    const Encoded encoded = EncodeClip(s);
    EXPECT_EQ(encoded.stamp, (std::vector<int32_t>{0, 1, 2}));
  }
  // The same object after exit and a new init starts at 0 again.
  void* object = PX_CreateObject(PX_CODEC_H264_ENCODER, 0);
  const H264Encoder* encoder = static_cast<EncoderObject*>(object)->h264;
  std::vector<uint8_t> picture(PictureBytes(s)), frame(PX_ENCODER_OUTPUT_BYTES(320, 240));
  px_clip_frame_i420(picture.data(), 320, 240, 0);
  const uint8_t* u = picture.data() + 320 * 240;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(PX_Encoder_InitEncoder(object, PX_CODEC_H264_ENCODER, 320, 240, PX_PIXEL_I420,
                                       50, 50, 1, 0, 1, 1, 25, 1, ""));
    for (int32_t expected = 0; expected < 3; ++expected) {
      EXPECT_EQ(encoder->frame_counter(), expected);
      // The length and key outputs may be null; the picture is still encoded and counted.
      ASSERT_TRUE(PX_Encoder_EncodeVF(object, PX_CODEC_H264_ENCODER, picture.data(), u,
                                      u + 160 * 120, frame.data(), nullptr, nullptr, false));
    }
    PX_Encoder_ExitEncoder(object, PX_CODEC_H264_ENCODER);
    EXPECT_EQ(encoder->frame_counter(), 3);  // kept until the next init
  }
  PX_DestroyObject(object, PX_CODEC_H264_ENCODER);
}

TEST(H264EncoderStream, BitRateModeLandsNearItsTarget) {
  for (int32_t kbits : {200, 800}) {
    Settings s;
    s.rate = kbits;
    s.flags = PX_FLAG_BITRATE;
    s.frames = 100;  // 4 s at 25 frames per second
    s.level = 2;
    const Encoded encoded = EncodeClip(s);
    ASSERT_FALSE(encoded.stream.empty());
    // Bytes to kbit/s over the 4 seconds: a 200 kbit/s target means 100000 bytes in all, and the
    // 15 percent margin allows 85000 to 115000.
    const double measured = encoded.stream.size() * 8.0 / 4.0 / 1000.0;
    EXPECT_NEAR(measured, kbits, kbits * 0.15) << "kbit/s";
  }
}

// Pixels of 0 and 255 at random coded at the highest bit rate give frames of
// over 3 bytes per pixel at level 0: more than a picture's own size.
TEST(H264EncoderStream, NoFrameOverrunsTheHostsBuffer) {
  constexpr int32_t kWidth = 1280, kHeight = 720;
  const size_t bound = PX_ENCODER_OUTPUT_BYTES(kWidth, kHeight);
  const size_t picture_bytes = px_clip_i420_bytes(kWidth, kHeight);
  void* object = PX_CreateObject(PX_CODEC_H264_ENCODER, 0);
  const H264Encoder* encoder = static_cast<EncoderObject*>(object)->h264;
  ASSERT_TRUE(PX_Encoder_InitEncoder(object, PX_CODEC_H264_ENCODER, kWidth, kHeight,
                                     PX_PIXEL_I420, 2000000000, 250, 0, PX_FLAG_BITRATE, 1, 1, 25,
                                     1, ""));
  std::vector<uint8_t> picture(picture_bytes);
  // The 64 bytes beyond the bound promised to hosts are there to reveal a write past it.
  std::vector<uint8_t> output(bound + 64);
  std::vector<uint8_t> accepted;
  uint32_t seed = 1;
  int refused = 0, kept = 0;
  bool restart = true;  // the first frame, and the first after a dropped one
  for (int i = 0; i < 6; ++i) {
    // Three noise pictures provoke oversized frames, then three ordinary clip pictures show that
    // encoding recovers.
    if (i < 3) {
      for (uint8_t& byte : picture) {
        // A linear congruential generator with a fixed seed gives the same noise on each run. Its
        // unsigned arithmetic wraps by definition, and the top bit picks 0 or 255.
        seed = seed * 1664525u + 1013904223u;
        byte = (seed >> 31) != 0 ? 255 : 0;
      }
    } else {
      px_clip_frame_i420(picture.data(), kWidth, kHeight, i);
    }
    std::fill(output.begin(), output.end(), 0xC3);
    // Neither -7 nor a false key flag may change when a frame is refused, which is checked below.
    int32_t length = -7;
    bool key = false;
    const uint8_t* u = picture.data() + kWidth * kHeight;
    const bool taken = PX_Encoder_EncodeVF(object, PX_CODEC_H264_ENCODER, picture.data(), u,
                                           u + kWidth * kHeight / 4, output.data(), &length, &key,
                                           false);
    // x264 took the picture either way, so its time stamp is used up.
    EXPECT_EQ(encoder->frame_counter(), i + 1);
    // Everything behind the accepted frame must still hold 0xC3. For a refused frame that is the
    // whole buffer, so not even part of it may have been copied.
    const size_t untouched_from = taken ? static_cast<size_t>(length) : 0;
    EXPECT_EQ(static_cast<size_t>(std::count(output.begin() + static_cast<long>(untouched_from),
                                             output.end(), 0xC3)),
              output.size() - untouched_from)
        << "picture " << i;
    if (!taken) {
      ++refused;
      restart = true;
      EXPECT_EQ(length, -7);
      EXPECT_FALSE(key);
      continue;
    }
    EXPECT_LE(static_cast<size_t>(length), bound);
    // After a dropped frame the stream starts afresh with a key frame.
    if (restart) {
      // No key frame was requested in the call, so after a refusal the encoder itself must begin
      // with one; later pictures would otherwise refer to a frame the host did not get.
      EXPECT_TRUE(key) << "picture " << i;
    }
    restart = false;
    ++kept;
    accepted.insert(accepted.end(), output.begin(), output.begin() + length);
  }
  PX_Encoder_ExitEncoder(object, PX_CODEC_H264_ENCODER);
  PX_DestroyObject(object, PX_CODEC_H264_ENCODER);
  // The limit is 3.2 bytes per pixel, 2949120 bytes at this size. Refusals are demanded only when
  // the buffer is smaller than that, since a larger one might hold even the noise frames.
  if (bound < 32 * static_cast<size_t>(kWidth) * kHeight / 10) {
    EXPECT_GT(refused, 0);
  }
  if (HaveFfmpeg()) {
    // Refused frames must leave no damage behind: the decoder has to return exactly as many
    // pictures as were accepted.
    EXPECT_EQ(DecodeWithFfmpeg(accepted).size(), picture_bytes * static_cast<size_t>(kept));
  }
}

}  // namespace
